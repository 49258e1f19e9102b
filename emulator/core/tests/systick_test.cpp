// SysTick derived from the cycle counter: the reload one clock after VAL
// reaches 0, COUNTFLAG, LOAD 0, stopping and restarting.
#include "core/systick.hpp"

#include <gtest/gtest.h>

namespace emu {
namespace {

constexpr uint32_t enable = 1, tickInt = 2, countFlag = 1u << 16;

TEST(SysTick, CountsDownFromLoadAfterTheReloadClock) {
    SysTick t;
    t.writeReload(0, 99);
    t.writeValue(0);
    t.writeCtrl(1000, enable | tickInt);
    EXPECT_EQ(t.value(1000), 0u); // VAL was cleared; the reload is one clock away
    EXPECT_EQ(t.value(1001), 99u);
    EXPECT_EQ(t.value(1050), 50u);
    EXPECT_EQ(t.nextInterruptCycle(), 1100u);
    EXPECT_FALSE(t.advance(1099));
    EXPECT_TRUE(t.advance(1100));
    EXPECT_EQ(t.value(1100), 0u);
    EXPECT_EQ(t.value(1101), 99u);
    EXPECT_EQ(t.nextInterruptCycle(), 1200u); // period LOAD + 1
}

TEST(SysTick, CountFlagSetByAWrapClearedByReadingCtrlOrWritingVal) {
    SysTick t;
    t.writeReload(0, 9);
    t.writeCtrl(0, enable); // no TICKINT: wraps pend nothing
    EXPECT_FALSE(t.advance(10));
    EXPECT_EQ(t.readCtrl(), enable | countFlag);
    EXPECT_EQ(t.readCtrl(), enable);
    t.advance(25);
    t.writeValue(25);
    EXPECT_EQ(t.readCtrl(), enable);
    EXPECT_EQ(t.value(26), 9u);
}

TEST(SysTick, ManyWrapsAtOnceKeepThePhase) {
    SysTick t;
    t.writeReload(0, 9);
    t.writeCtrl(0, enable | tickInt); // first wrap at 10, then every 10
    EXPECT_TRUE(t.advance(1'000'005));
    EXPECT_EQ(t.nextInterruptCycle(), 1'000'010u);
    EXPECT_EQ(t.value(1'000'005), 5u);
}

TEST(SysTick, LoadZeroStopsAtZeroUntilANewLoad) {
    SysTick t;
    t.writeReload(0, 0);
    t.writeCtrl(0, enable | tickInt);
    EXPECT_EQ(t.nextInterruptCycle(), SysTick::never);
    EXPECT_EQ(t.value(50), 0u);
    t.writeReload(100, 20);
    EXPECT_EQ(t.value(101), 20u);
    EXPECT_EQ(t.nextInterruptCycle(), 121u);
}

TEST(SysTick, DisablingFreezesValueAndEnablingResumesFromIt) {
    SysTick t;
    t.writeReload(0, 99);
    t.writeCtrl(0, enable);
    EXPECT_EQ(t.value(31), 69u);
    t.writeCtrl(31, 0);
    EXPECT_EQ(t.value(500), 69u);
    t.writeCtrl(500, enable | tickInt);
    EXPECT_EQ(t.value(510), 59u);
    EXPECT_EQ(t.nextInterruptCycle(), 569u);
}

} // namespace
} // namespace emu
