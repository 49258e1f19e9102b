#pragma once
// The millisecond clock: the real-time clock's seconds at the first reading,
// plus SysTick's 100 ms steps, plus the milliseconds within the current step.
#include <cstdint>

#include "hardware/registers.hpp"

// Milliseconds counted by SysTick, in steps of 100.
extern volatile uint32_t __timer;

// Adds 100 to __timer; SysTick wraps every 100 ms at the 48 MHz core clock.
extern "C" void SysTick_Handler();

namespace up_core::up_lang {

class uc_System {
public:
    // The real-time clock's count at the first reading, in milliseconds;
    // 0 until a reading finds the count non-zero.
    static long long bootTime;

    static long long millis() {
        using namespace up_nivra::up_hardware;
        if (bootTime == 0) bootTime = (long long)(uint64_t(LPC_RTC_COUNT.read()) * 1000);
        // Read again when SysTick wrapped in between: the step of __timer and
        // the down-counter then come from the same period.
        uint32_t load, value, timer;
        do {
            timer = __timer;
            load = ARM_SYST_LOAD.read();
            value = ARM_SYST_VAL.read();
        } while (timer != __timer);
        // (LOAD - VAL) core cycles since the last wrap; 699 / 2^25 is 1 / 48000.
        uint32_t sub = (((load - value) >> 9) * 699) >> 16;
        return bootTime + (long long)timer + (long long)sub;
    }
};

} // namespace up_core::up_lang
