/*
 * Pins SFixed's arithmetic through its raw values, where 256 stands for 1. The cases fix the
 * rounding direction of each operation and the wrap to 32 bits at the extremes, so a change in
 * either shows as a different raw number. The compound operators and comparisons are then held to
 * the same results.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "runtime/fixed_point.hpp"

namespace {

constexpr int32_t RawMin = std::numeric_limits<int32_t>::min();
constexpr int32_t RawMax = std::numeric_limits<int32_t>::max();

SFixed raw(int32_t value) { return SFixed::fromRaw(value); }

TEST(FixedPoint, ConvertsWholeNumbersBothWays) {
    struct Case {
        int32_t integer;
        int32_t raw;
    };
    // Converting multiplies by 256 and wraps: 8388608 * 256 is 2^31, one more than RawMax, so it
    // becomes RawMin.
    for (const Case c :
         {Case{0, 0}, Case{5, 1280}, Case{-3, -768}, Case{8388607, 2147483392}, Case{8388608, RawMin}}) {
        EXPECT_EQ(SFixed(c.integer).raw(), c.raw) << c.integer;
    }
    struct Floor {
        int32_t raw;
        int32_t integer;
    };
    // Going back rounds down, not towards zero: raw -384 is -1.5 and gives -2.
    for (const Floor c : {Floor{384, 1}, Floor{-384, -2}, Floor{-1, -1}, Floor{255, 0}, Floor{256, 1},
                          Floor{RawMin, -8388608}, Floor{RawMax, 8388607}}) {
        EXPECT_EQ(raw(c.raw).toInteger(), c.integer) << c.raw;
    }
}

TEST(FixedPoint, ArithmeticIsExactToTheBit) {
    struct Case {
        const char* what;
        SFixed result;
        int32_t expected;
    };
    // A product is shifted down by 8 bits, which rounds down: -1 * 128 = -128 gives -1. A quotient
    // widens the dividend by 256 first and truncates: -256 * 256 / 768 = -85.3 gives -85. Both
    // need 64 bits in between; 65536 * 65536 is already 2^32.
    const Case cases[] = {
        {"sum", raw(384) + raw(-128), 256},
        {"sum wraps", raw(RawMax) + raw(1), RawMin},
        {"difference", raw(128) - raw(384), -256},
        {"difference wraps", raw(RawMin) - raw(1), RawMax},
        {"negation", -raw(384), -384},
        {"negation of the most negative raw", -raw(RawMin), RawMin},
        {"1.5 x 1.5", raw(384) * raw(384), 576},
        {"rounds towards minus infinity", raw(-1) * raw(128), -1},
        {"negative x negative", raw(-384) * raw(-512), 768},
        {"uses the 64-bit product", raw(65536) * raw(65536), 16777216},
        {"product keeps the low 32 bits", raw(1 << 24) * raw(1 << 24), 0},
        {"times a whole number", raw(384) * 3, 1152},
        {"whole number times", -2 * raw(384), -768},
        {"times a whole number wraps", raw(1 << 30) * 4, 0},
        {"1 / 3", raw(256) / raw(768), 85},
        {"-1 / 3 rounds towards zero", raw(-256) / raw(768), -85},
        {"1 / -3 rounds towards zero", raw(256) / raw(-768), -85},
        {"uses the widened dividend", raw(1 << 30) / raw(512), 1 << 29},
        {"quotient keeps the low 32 bits", raw(1 << 30) / raw(1), 0},
        {"smallest step / 2", raw(1) / raw(512), 0},
        {"absolute value", abs(raw(-384)), 384},
        {"absolute value of a positive", abs(raw(7)), 7},
        {"absolute value of the most negative raw", abs(raw(RawMin)), RawMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.raw(), c.expected) << c.what;
    }
}

TEST(FixedPoint, CompoundAssignmentsMatchTheOperators) {
    SFixed x = raw(384);
    x += raw(128);
    EXPECT_EQ(x.raw(), 512);
    x -= raw(1);
    EXPECT_EQ(x.raw(), 511);
    // 511 * -128 = -65408, and -65408 / 256 = -255.5 rounds down to -256.
    x *= raw(-128);
    EXPECT_EQ(x.raw(), -256);
    x *= 3;
    EXPECT_EQ(x.raw(), -768);
    x /= raw(512);
    EXPECT_EQ(x.raw(), -384);
}

TEST(FixedPoint, ComparesTheRawValuesSigned) {
    EXPECT_TRUE(raw(-1) < raw(0));
    EXPECT_TRUE(raw(RawMin) < raw(RawMax));
    EXPECT_TRUE(raw(256) == SFixed(1));
    // One raw step either side of 256 must already compare as different from 1, so the whole
    // number is scaled up rather than the raw value cut down.
    EXPECT_TRUE(raw(257) > 1);
    EXPECT_TRUE(raw(255) < 1);
    EXPECT_TRUE(raw(-256) <= -1);
    EXPECT_TRUE(raw(-256) >= -1);
    EXPECT_FALSE(raw(-256) != -1);
}

} // namespace
