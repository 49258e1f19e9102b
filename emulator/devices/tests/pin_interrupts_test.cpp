#include "devices/pin_interrupts.hpp"
#include "devices/syscon.hpp"
#include "support/fake_clock.hpp"

#include <gtest/gtest.h>

namespace emu {
namespace {

using enum PinInterrupts::Register;
constexpr uint32_t PINTSEL0 = Syscon::PINTSEL0, PINTSEL1 = Syscon::PINTSEL0 + 4;

struct PinInterruptsTest : ::testing::Test {
    Pins pins;
    test::FakeLines lines;
    PinInterrupts pint{pins, lines};
    Syscon syscon{pint};

    void SetUp() override {
        // Flash (PIO0_1) on channel 0, Reset (PIO0_0) on channel 1, both
        // released (high) as the board wires them.
        pins.drive(0, 1, true);
        pins.drive(0, 0, true);
        ASSERT_TRUE(syscon.write(PINTSEL0, 1));
        ASSERT_TRUE(syscon.write(PINTSEL1, 0));
        // Forget the edges seen while every channel still watched PIO0_0.
        ASSERT_TRUE(pint.write(RISE, 0xFF));
        ASSERT_TRUE(pint.write(FALL, 0xFF));
        ASSERT_TRUE(pint.write(IENR, 3));
    }
    uint32_t reg(uint32_t offset) {
        uint32_t v = 0;
        EXPECT_TRUE(pint.read(offset, v));
        return v;
    }
};

TEST_F(PinInterruptsTest, RisingEdgeRaisesLineUntilCleared) {
    pins.drive(0, 0, false); // Reset pressed: falling edge, not enabled
    EXPECT_FALSE(lines.line[1]);
    EXPECT_EQ(reg(FALL) & 3, 2u);
    pins.drive(0, 0, true); // released: rising edge
    EXPECT_TRUE(lines.line[1]);
    EXPECT_FALSE(lines.line[0]);
    EXPECT_EQ(reg(IST), 2u);
    // Another edge while the flag is set merges into it.
    pins.drive(0, 0, false);
    pins.drive(0, 0, true);
    ASSERT_TRUE(pint.write(IST, 2));
    EXPECT_FALSE(lines.line[1]);
    EXPECT_EQ(reg(IST), 0u);
    EXPECT_EQ(reg(RISE) & 2, 0u);
    EXPECT_EQ(reg(FALL) & 2, 0u);
}

TEST_F(PinInterruptsTest, EnablesGateTheRequestNotTheEdgeRecord) {
    ASSERT_TRUE(pint.write(CIENR, 1));
    pins.drive(0, 1, false);
    pins.drive(0, 1, true);
    EXPECT_FALSE(lines.line[0]);
    EXPECT_EQ(reg(RISE), 1u);
    ASSERT_TRUE(pint.write(SIENR, 1)); // enabling later requests at once
    EXPECT_TRUE(lines.line[0]);
    ASSERT_TRUE(pint.write(RISE, 1));
    EXPECT_FALSE(lines.line[0]);
}

TEST_F(PinInterruptsTest, FallingEdgeAndLevelMode) {
    ASSERT_TRUE(pint.write(IENF, 1));
    pins.drive(0, 1, false);
    EXPECT_TRUE(lines.line[0]);
    ASSERT_TRUE(pint.write(IST, 1));
    EXPECT_FALSE(lines.line[0]);

    // Level mode, active high: requested while the pin is high.
    ASSERT_TRUE(pint.write(ISEL, 1));
    ASSERT_TRUE(pint.write(IENF, 1));
    EXPECT_FALSE(lines.line[0]);
    pins.drive(0, 1, true);
    EXPECT_TRUE(lines.line[0]);
    ASSERT_TRUE(pint.write(IST, 1)); // flips the active level to low
    EXPECT_FALSE(lines.line[0]);
    EXPECT_EQ(reg(IENF) & 1, 0u);
}

TEST_F(PinInterruptsTest, SelectionFollowsPintselAcrossPorts) {
    // Channel 0 on PIO1_9 (pin number 33): edges of PIO0_1 no longer count.
    ASSERT_TRUE(syscon.write(PINTSEL0, 33));
    pins.drive(0, 1, false);
    pins.drive(0, 1, true);
    EXPECT_FALSE(lines.line[0]);
    pins.drive(1, 9, true);
    EXPECT_TRUE(lines.line[0]);
    // A chip reset clears the channel and drops the line.
    syscon.reset(Syscon::kResetSystem);
    pint.reset();
    EXPECT_FALSE(lines.line[0]);
}

} // namespace
} // namespace emu
