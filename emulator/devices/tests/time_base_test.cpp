#include "devices/time_base.hpp"

#include <gtest/gtest.h>

namespace emu {
namespace {

TEST(TimeBaseTest, PiecewiseAcrossClockSwitchAndHold) {
    TimeBase time(12'000'000);
    EXPECT_EQ(time.nanosAt(12'000'000), 1'000'000'000u);
    time.setFrequency(1'200'000, 48'000'000); // at 100 ms
    EXPECT_EQ(time.nanosAt(1'200'000 + 48'000), 101'000'000u);
    // Times before the switch keep their 12 MHz mapping.
    EXPECT_EQ(time.nanosAt(600'000), 50'000'000u);
    // Held in reset for 5 ms without cycles, then on at 12 MHz.
    time.restart(1'248'000, 106'000'000, 12'000'000);
    EXPECT_EQ(time.nanosAt(1'248'000), 106'000'000u);
    EXPECT_EQ(time.nanosAt(1'248'012), 106'001'000u);
    EXPECT_EQ(time.frequency(), 12'000'000u);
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
