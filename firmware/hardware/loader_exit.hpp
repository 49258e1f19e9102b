#pragma once
// The hand-over to the loader at the top of flash: found by the magic word of
// its header, it gets the machine with the clocks and peripherals close to
// their reset state, its own vector table and its own stack. Without a loader
// the chip resets instead.
//
// Loader header: word 0 the magic, word 1 not read, word 2 the address of the
// loader's vector table (word 0 its initial stack pointer, word 1 its reset
// entry).
#include <cstdint>

#include "hardware/registers.hpp"

namespace up_nivra::up_hardware {

inline constexpr uint32_t LOADER_MAGIC = 0xB007AB1E;
// The places a loader header may lie, searched in this order.
inline constexpr uint32_t LOADER_HEADER_PLACES[] = {0x3FFF4, 0x3FF04, 0x3FE04, 0x3F004};

// The first header holding the magic, or null.
inline const volatile uint32_t* findLoaderHeader() {
    for (uint32_t place : LOADER_HEADER_PLACES) {
        const auto* header = reinterpret_cast<const volatile uint32_t*>(place);
        if (header[0] == LOADER_MAGIC) return header;
    }
    return nullptr;
}

// Applies the main clock's source selection: 1, then 0, then waits for the
// update enable to read 0.
inline void updateMainClockSource() {
    LPC_MAINCLKUEN.write(CLKUEN_ENA);
    LPC_MAINCLKUEN.write(0);
    while ((LPC_MAINCLKUEN.read() & CLKUEN_ENA) != 0) {}
}

// Never returns: the loader takes over, or the chip resets.
[[noreturn]] inline void exitToLoader() {
    const volatile uint32_t* header = findLoaderHeader();
    if (header == nullptr) {
        ARM_SCB_AIRCR.write(AIRCR_SYSTEM_RESET);
        for (;;) {}
    }
    __asm__ volatile("cpsid i" ::: "memory");
    const uint32_t vectors = header[2];

    // Timers' match actions and every interrupt off, SysTick stopped.
    LPC_CT32B0_MCR.write(0);
    LPC_CT32B1_MCR.write(0);
    ARM_NVIC_ICER.write(NVIC_ALL_INTERRUPTS);
    LPC_PINT_IENR.write(0);
    LPC_PINT_IENF.write(0);
    ARM_SYST_CTRL.write(ARM_SYST_CTRL.read() & ~SYST_CTRL_ENABLE);

    // USB pads and USB PLL powered down; main clock back on the internal RC
    // oscillator; system PLL off and powered down; peripheral resets held.
    LPC_PDRUNCFG.write(LPC_PDRUNCFG.read() | PDRUNCFG_USBPAD_PD);
    LPC_PDRUNCFG.write(LPC_PDRUNCFG.read() | PDRUNCFG_USBPLL_PD);
    updateMainClockSource();
    LPC_MAINCLKSEL.write(0);
    updateMainClockSource();
    LPC_SYSPLLCLKUEN.write(0);
    static_cast<void>(LPC_SYSPLLCLKUEN.read());
    LPC_SYSPLLCTRL.write(0);
    LPC_MAINCLKSEL.write(0);
    LPC_PRESETCTRL.write(0);
    LPC_PDRUNCFG.write((LPC_PDRUNCFG.read() & PDRUNCFG_POWER_DOWN_BITS) | PDRUNCFG_WRITE_ONES |
                       PDRUNCFG_SYSPLL_PD);

    // Every GPIO output low.
    LPC_GPIO_PORT_PIN0.write(0);
    LPC_GPIO_PORT_PIN1.write(0);
    LPC_GPIO_PORT_PIN2.write(0);

    ARM_SCB_VTOR.write(vectors);
    const auto* table = reinterpret_cast<const volatile uint32_t*>(vectors);
    const uint32_t stack = table[0];
    const uint32_t entry = table[1];
    __asm__ volatile("msr msp, %0\n\t"
                     "blx %1"
                     :
                     : "r"(stack), "r"(entry)
                     : "memory");
    __builtin_unreachable();
}

} // namespace up_nivra::up_hardware
