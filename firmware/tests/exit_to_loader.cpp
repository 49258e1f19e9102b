// The standard exit hands the machine to the loader. The image leaves behind
// what the hand-over must undo (timer match actions, edge enables, enabled
// interrupts, SysTick running, GPIO outputs high); the test loader, placed in
// flash by the emulator, checks what it finds. With no loader the chip
// resets and the image starts again.
#include <cstdlib>

#include "hardware/registers.hpp"

using namespace up_nivra::up_hardware;

int main() {
    constexpr uint32_t TIMER32_CLOCKS = (1u << 9) | (1u << 10);
    LPC_SYSAHBCLKCTRL.write(LPC_SYSAHBCLKCTRL.read() | TIMER32_CLOCKS);
    LPC_CT32B0_MCR.write(0x18);
    LPC_CT32B1_MCR.write(0x03);
    LPC_PINT_IENR.write(0x03);
    LPC_PINT_IENF.write(0x04);
    LPC_GPIO_PORT_SET0.write(1u << 2);
    LPC_GPIO_PORT_SET1.write(1u << 12);
    // The exit code has no effect.
    std::exit(42);
}
