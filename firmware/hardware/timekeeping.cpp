/*
 * Holds the clock state that the tick handler advances and millis reads.
 */
#include "hardware/timekeeping.hpp"

volatile uint32_t __timer = 0;

extern "C" void SysTick_Handler() { __timer = __timer + 100; }

namespace up_core::up_lang {

long long uc_System::bootTime = 0;

} // namespace up_core::up_lang
