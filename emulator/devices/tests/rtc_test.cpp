/*
 * Moves a fake clock's nanoseconds by hand and reads COUNT back, so no real time passes. Each test
 * builds its own Rtc on the fixture's clock, with the start value as a constructor argument.
 */
#include "devices/rtc.hpp"
#include "support/fake_clock.hpp"

#include <gtest/gtest.h>

namespace emu {
namespace {

using enum Rtc::Register;
constexpr uint64_t kSecond = 1'000'000'000;

struct RtcTest : ::testing::Test {
    test::FakeClock clock;
    uint32_t reg(Rtc& rtc, uint32_t offset) {
        uint32_t v = 0;
        EXPECT_TRUE(rtc.read(offset, v));
        return v;
    }
};

TEST_F(RtcTest, CountsEmulatedSecondsFromTheStartValue) {
    Rtc rtc(clock, 1'700'000'000);
    EXPECT_EQ(reg(rtc, COUNT), 1'700'000'000u);
    clock.ns = kSecond - 1;
    EXPECT_EQ(reg(rtc, COUNT), 1'700'000'000u);
    clock.ns = kSecond;
    EXPECT_EQ(reg(rtc, COUNT), 1'700'000'001u);
    // The start-up writes (release the reset, enable) keep the second's phase.
    clock.ns = kSecond + kSecond / 2;
    ASSERT_TRUE(rtc.write(CTRL, reg(rtc, CTRL) & 0xFFFFFFFE));
    ASSERT_TRUE(rtc.write(CTRL, 0x80));
    // Half a second after the enable: had the writes restarted the second, COUNT would still end
    // in 001 here.
    clock.ns = 2 * kSecond;
    EXPECT_EQ(reg(rtc, COUNT), 1'700'000'002u);
    // COUNT cannot be written while the clock runs.
    ASSERT_TRUE(rtc.write(COUNT, 5));
    EXPECT_EQ(reg(rtc, COUNT), 1'700'000'002u);
}

TEST_F(RtcTest, DisableHoldsAndSoftwareResetClears) {
    Rtc rtc(clock, 10);
    clock.ns = 3 * kSecond + 100;
    ASSERT_TRUE(rtc.write(CTRL, 0)); // stop
    clock.ns = 9 * kSecond;
    EXPECT_EQ(reg(rtc, COUNT), 13u);
    ASSERT_TRUE(rtc.write(COUNT, 100));
    ASSERT_TRUE(rtc.write(CTRL, 0x80));
    // The stop came 100 ns into a second. Had that fraction been kept, COUNT would already show
    // 101 here; enabling starts a full second.
    clock.ns = 10 * kSecond - 1;
    EXPECT_EQ(reg(rtc, COUNT), 100u);
    clock.ns = 10 * kSecond;
    EXPECT_EQ(reg(rtc, COUNT), 101u);
    // Bit 0 is the software reset: it holds COUNT at 0 although bit 7 enables the clock.
    ASSERT_TRUE(rtc.write(CTRL, 0x81));
    clock.ns = 20 * kSecond;
    EXPECT_EQ(reg(rtc, COUNT), 0u);
    EXPECT_EQ(reg(rtc, CTRL) & 1, 1u);
}

} // namespace
} // namespace emu
