/*
 * Checks which stores the serial port captures as sent text, and that the capture survives a reset
 * and stays within its limit.
 */
#include "devices/usart.hpp"

#include <gtest/gtest.h>

namespace emu {
namespace {

using enum Usart::Register;

TEST(UsartTest, CapturesTransmittedBytesButNotDivisorWrites) {
    Usart usart;
    ASSERT_TRUE(usart.write(LCR, 0x83)); // divisor latch on
    // With LCR bit 7 set this store goes to the divisor, so no 'A' may appear in the capture.
    ASSERT_TRUE(usart.write(THR, 0x41));
    ASSERT_TRUE(usart.write(LCR, 3)); // 8N1, latch off
    // Bit 8 is set on purpose: only the low eight bits are sent.
    for (char c : std::string("Null\n")) ASSERT_TRUE(usart.write(THR, 0x100 | uint8_t(c)));
    EXPECT_EQ(usart.transmitted(), "Null\n");
    uint32_t lsr = 0;
    ASSERT_TRUE(usart.read(LSR, lsr));
    EXPECT_EQ(lsr & 0x60, 0x60u); // always ready to send
    usart.reset();
    EXPECT_EQ(usart.transmitted(), "Null\n");
    uint32_t v;
    EXPECT_FALSE(usart.read(0x34, v));
}

TEST(UsartTest, CaptureIsBoundedAndCountsWhatItCuts) {
    Usart usart;
    // Three bytes too many: the earliest are kept and the last three only counted.
    for (size_t i = 0; i < Usart::kCaptureLimit + 3; ++i) ASSERT_TRUE(usart.write(0x00, 'a' + i % 26));
    EXPECT_EQ(usart.transmitted().size(), Usart::kCaptureLimit);
    EXPECT_EQ(usart.transmitted().substr(0, 3), "abc");
    EXPECT_EQ(usart.cutBytes(), 3u);
}

} // namespace
} // namespace emu
