#include "hardware/startup_routines.hpp"

#include "hardware/registers.hpp"

namespace up_nivra::up_hardware {

void wordset(uint32_t address, uint32_t nbytes, uint32_t value) {
    if (nbytes == 0) return;
    for (;;) {
        Register32{address}.write(value);
        address += 4;
        nbytes -= 4;
        if (int32_t(nbytes) <= 0) return;
    }
}

void poll(uint32_t address) {
    while ((Register32{address}.read() & PLLSTAT_LOCK) == 0) {}
}

void toggle(uint32_t address) {
    Register32 enable{address};
    enable.write(CLKUEN_ENA);
    enable.write(0);
    enable.write(CLKUEN_ENA);
}

// Written out so that its timing does not depend on the compiler: a round is
// MOVS (1) + 10 × SUBS (1) + 9 taken BNE (2) + 1 untaken BNE (1) + SUBS (1)
// + taken BNE (2) = 33 cycles.
__attribute__((naked)) void wait(uint32_t) {
    __asm__ volatile(".syntax unified\n"
                     "1: movs r1, #10\n"
                     "2: subs r1, r1, #1\n"
                     "   bne 2b\n"
                     "   subs r0, r0, #1\n"
                     "   bne 1b\n"
                     "   bx lr\n");
}

} // namespace up_nivra::up_hardware
