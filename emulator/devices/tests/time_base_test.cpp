#include "devices/time_base.hpp"

#include <gtest/gtest.h>

#include <type_traits>

namespace emu {
namespace {

TEST(TimeBaseTest, PiecewiseAcrossClockSwitchAndHold) {
    TimeBase time(12'000'000);
    EXPECT_EQ(time.nanosAt(12'000'000), 1'000'000'000u);
    time.setFrequency(1'200'000, 48'000'000); // at 100 ms
    EXPECT_EQ(time.nanosAt(1'200'000 + 48'000), 101'000'000u);
    // Held in reset for 5 ms without cycles, then on at 12 MHz.
    time.restart(1'248'000, 106'000'000, 12'000'000);
    EXPECT_EQ(time.nanosAt(1'248'000), 106'000'000u);
    EXPECT_EQ(time.nanosAt(1'248'012), 106'001'000u);
    EXPECT_EQ(time.frequency(), 12'000'000u);
}

// A program may switch its clock all the time: the time base keeps only the
// current piece, so it needs no memory of its own, and the times stay exact.
TEST(TimeBaseTest, ClockSwitchesCostNoMemory) {
    EXPECT_TRUE(std::is_trivially_copyable_v<TimeBase>) << "the time base holds no allocated memory";
    TimeBase time(12'000'000);
    uint64_t cycle = 0;
    for (unsigned i = 0; i < 1'000'000; ++i) {
        cycle += i % 2 ? 48 : 12; // 1 us at each clock
        time.setFrequency(cycle, i % 2 ? 12'000'000 : 48'000'000);
    }
    EXPECT_EQ(time.nanosAt(cycle), 1'000'000'000u);
}

TEST(TimeBaseTest, CycleAtIsTheFirstCycleAtOrAfterTheTime) {
    TimeBase time(12'000'000);
    time.setFrequency(1000, 48'000'000);
    for (uint64_t ns :
         {uint64_t(0), uint64_t(83'333), uint64_t(83'334), uint64_t(100'000), uint64_t(3'000'000'000)}) {
        uint64_t c = time.cycleAt(ns);
        if (ns > time.nanosAt(1000)) {
            EXPECT_GE(time.nanosAt(c), ns);
            EXPECT_LT(time.nanosAt(c - 1), ns);
        } else {
            EXPECT_EQ(c, 1000u);
        }
    }
}

} // namespace
} // namespace emu
