#include "devices/timer32.hpp"
#include "support/fake_clock.hpp"

#include <gtest/gtest.h>

namespace emu {
namespace {

using enum Timer32::Register;
// MCR bits for match 1: interrupt, reset, stop.
constexpr uint32_t kMr1Interrupt = 1u << 3, kMr1Reset = 1u << 4, kMr1Stop = 1u << 5;

struct Timer32Test : ::testing::Test {
    test::FakeClock clock;
    test::FakeLines lines;
    Timer32 timer{clock, lines, Timer32::kIrq0};

    uint32_t reg(uint32_t offset) {
        uint32_t v = 0;
        EXPECT_TRUE(timer.read(offset, v));
        return v;
    }
    void store(uint32_t offset, uint32_t value) { ASSERT_TRUE(timer.write(offset, value)); }
    void at(uint64_t cycle) {
        clock.cycle = cycle;
        timer.sync();
    }
};

TEST_F(Timer32Test, Match1InterruptsPeriodicallyWithReset) {
    store(PR, 2);  // one tick every 3 cycles
    store(MR1, 9); // period of 10 ticks with the reset
    store(MCR, kMr1Interrupt | kMr1Reset);
    store(TCR, 1);
    uint64_t first = timer.nextEventCycle();
    EXPECT_EQ(first, 27u); // TC reaches 9 at the 9th tick
    at(first - 1);
    EXPECT_FALSE(lines.line[18]);
    at(first);
    EXPECT_TRUE(lines.line[18]);
    EXPECT_EQ(reg(IR), 2u);
    EXPECT_EQ(reg(TC), 9u);
    store(IR, 2);
    EXPECT_FALSE(lines.line[18]);
    EXPECT_EQ(timer.nextEventCycle(), first + 30);
    // Far ahead, lazily: the counter has wrapped many times, in step.
    at(first + 30 * 1000 + 7);
    EXPECT_EQ(reg(TC), 1u);
    EXPECT_TRUE(lines.line[18]);
}

TEST_F(Timer32Test, StopOnMatchAndCounterReset) {
    store(MR1, 5);
    store(MCR, kMr1Stop);
    store(TCR, 1);
    at(100);
    EXPECT_EQ(reg(TC), 5u);
    EXPECT_EQ(reg(TCR), 0u);
    EXPECT_FALSE(lines.line[18]); // no interrupt asked for
    EXPECT_EQ(timer.nextEventCycle(), UINT64_MAX);
    store(TCR, 3); // enable with the counter held in reset
    at(200);
    EXPECT_EQ(reg(TC), 0u);
    store(TCR, 1);
    at(203);
    EXPECT_EQ(reg(TC), 3u);
}

} // namespace
} // namespace emu
