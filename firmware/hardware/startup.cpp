#include "hardware/startup.hpp"

#include <cstdint>

#include "hardware/registers.hpp"
#include "hardware/startup_routines.hpp"
#include "hardware/startup_table.hpp"

using namespace up_nivra::up_hardware;

namespace {

struct DataSection {
    const uint32_t* load;
    uint32_t* run;
    uint32_t length;
};

struct BssSection {
    uint32_t* run;
    uint32_t length;
};

} // namespace

// The section tables, laid out by the linker script just after the vector table.
extern "C" const DataSection __data_section_table[];
extern "C" const DataSection __data_section_table_end[];
extern "C" const BssSection __bss_section_table[];
extern "C" const BssSection __bss_section_table_end[];

extern "C" void __libc_init_array();

// The program's main, called by its symbol: C++ does not let code call main.
extern "C" int programEntry() __asm__("main");

extern "C" void SystemInit() {
    wordset(LPC_IOCON_PIO2_2.address, 0x44, IOCON_DIGITAL); // PIO2_2 to PIO2_18: GPIO, no pull
    PVCOPY(PV_INIT_GPIO);
}

extern "C" void ResetISR() {
    SystemInit();
    for (const DataSection* s = __data_section_table; s < __data_section_table_end; ++s) {
        uint32_t words = (s->length + 3) / 4;
        for (uint32_t i = 0; i < words; ++i) s->run[i] = s->load[i];
    }
    for (const BssSection* s = __bss_section_table; s < __bss_section_table_end; ++s) {
        uint32_t words = (s->length + 3) / 4;
        for (uint32_t i = 0; i < words; ++i) s->run[i] = 0;
    }
    __libc_init_array();
    ARM_SYST_LOAD.write(4799999);
    ARM_SYST_VAL.write(0);
    ARM_SYST_CTRL.write(SYST_CTRL_ENABLE | SYST_CTRL_TICKINT | SYST_CTRL_CLKSOURCE);
    __asm__ volatile("cpsie i" ::: "memory");
    programEntry();
    for (;;) __asm__ volatile("");
}
