// The millisecond clock: boot time from the real-time clock, SysTick's steps
// of 100 and the milliseconds within the current step.
#include <cstdint>

#include "hardware/registers.hpp"
#include "hardware/timekeeping.hpp"
#include "tests/support/check.hpp"

using up_core::up_lang::uc_System;
using namespace up_nivra::up_hardware;

namespace {

void waitForTick() {
    const uint32_t before = __timer;
    while (__timer == before) {}
}

// Read without a pause over three SysTick periods, the clock climbs one
// millisecond at a time from the multiple of 100 at which a period starts.
void climbsOneMillisecondAtATime() {
    waitForTick();
    const long long start = uc_System::millis();
    CHECK_EQUAL(start - uc_System::bootTime, long(__timer));

    long long previous = start;
    bool steadySteps = true;
    for (const uint32_t end = __timer + 300; __timer != end;) {
        const long long now = uc_System::millis();
        if (now != previous && now != previous + 1) {
            steadySteps = false;
            test_support::print("  after ");
            test_support::printNumber(long(previous - start));
            test_support::print(" ms the clock read ");
            test_support::printNumber(long(now - start));
            test_support::print("\n");
        }
        previous = now;
    }
    CHECK(steadySteps);
    // Just after the third tick.
    CHECK_EQUAL(uc_System::millis() - start, 300);
}

// A reading that SysTick's wrap overtakes (the down-counter read before the
// wrap, the step count after it) does not run ahead of the next one. With
// SysTick wrapping every 10 ms the readings meet many wraps at many phases;
// the step count still goes up by 100 at each.
void neverGoesBackAcrossAWrap() {
    ARM_SYST_LOAD.write(479999);
    ARM_SYST_VAL.write(0);
    waitForTick();
    long long previous = uc_System::millis();
    long backwards = 0;
    for (const uint32_t end = __timer + 100 * 60; __timer != end;) {
        const long long now = uc_System::millis();
        if (now < previous) ++backwards;
        previous = now;
    }
    CHECK_EQUAL(backwards, 0);
    ARM_SYST_LOAD.write(4799999);
    ARM_SYST_VAL.write(0);
}

// While the real-time clock reads 0 the boot time is taken again at every
// reading; the first non-zero count fixes it.
void bootTimeWaitsForANonZeroCount() {
    const uint32_t control = LPC_RTCCTRL.read();
    LPC_RTCCTRL.write(control & ~0x80u); // the count can be set while the clock is off
    uc_System::bootTime = 0;
    LPC_RTC_COUNT.write(0);
    uc_System::millis();
    CHECK_EQUAL(uc_System::bootTime, 0);
    LPC_RTC_COUNT.write(5);
    const long long reading = uc_System::millis();
    CHECK_EQUAL(uc_System::bootTime, 5000);
    CHECK(reading >= 5000 + (long long)__timer);
    LPC_RTC_COUNT.write(9);
    uc_System::millis();
    CHECK_EQUAL(uc_System::bootTime, 5000);
    LPC_RTCCTRL.write(control);
}

// SysTick's count is taken unsigned: close to 2^32 the clock reads close to
// 2^32 above the boot time, and drops by 2^32 once the count wraps.
void counterWrapsAfterTwoToThe32() {
    waitForTick();
    __timer = 0xFFFFFF9Cu;
    const long long beforeWrap = uc_System::millis() - uc_System::bootTime;
    CHECK(beforeWrap >= 0xFFFFFF9Cll);
    CHECK(beforeWrap < 0x100000000ll);
    waitForTick();
    const long long afterWrap = uc_System::millis() - uc_System::bootTime;
    CHECK(afterWrap >= 0);
    CHECK(afterWrap < 100);
}

} // namespace

int main() {
    climbsOneMillisecondAtATime();
    neverGoesBackAcrossAWrap();
    bootTimeWaitsForANonZeroCount();
    counterWrapsAfterTwoToThe32();
    test_support::finish();
}
