// The standard exit, which the link points here. Only the exit's reset path is
// built: the search for a loader in flash and the hand-over to it are not here
// yet, so every exit resets the chip as it does when no loader is found.
#include "hardware/registers.hpp"

using namespace up_nivra::up_hardware;

extern "C" [[noreturn]] void __wrap_exit(int) {
    ARM_SCB_AIRCR.write(AIRCR_SYSTEM_RESET);
    for (;;) __asm__ volatile("");
}
