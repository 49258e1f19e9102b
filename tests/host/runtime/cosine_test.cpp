/*
 * Checks the quarter-turn cosine table against its formula, then tableCosine against chosen angles
 * and the true cosine. Angles and results are both SFixed raws in steps of 1/256, so cosineRaw
 * lets the cases compare plain integers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "runtime/cosine.hpp"

namespace {

using up_core::up_lang::cosTable;
using up_core::up_lang::tableCosine;

int32_t cosineRaw(int32_t raw) { return tableCosine(SFixed::fromRaw(raw)).raw(); }

TEST(Cosine, TableFollowsItsRule) {
    for (int i = 0; i < 256; ++i) {
        // The divisor 510 spreads a quarter turn over indices 0 to 255, so entry 255 is cos(pi/2),
        // which is 0.
        const double exact = 255.0 * std::cos(i * std::numbers::pi / 510.0);
        // Entry 170 is exactly 127.5; halves round up.
        EXPECT_EQ(cosTable[i], static_cast<int>(std::floor(exact + 0.5))) << "entry " << i;
        if (i > 0) {
            EXPECT_LE(cosTable[i], cosTable[i - 1]) << "entry " << i;
        }
    }
    EXPECT_EQ(cosTable[0], 255);
    EXPECT_EQ(cosTable[170], 128);
    EXPECT_EQ(cosTable[255], 0);
}

TEST(Cosine, KnownValues) {
    struct Case {
        const char* what;
        int32_t raw;
        int32_t expected;
    };
    // Raw 201 is 201/256 = 0.785 radians, near pi/4, and the expected 181 is 181/256 = 0.707.
    const Case cases[] = {
        {"0", 0, 255},
        {"about pi/4", 201, 181},
        {"about pi/2", 402, 0},
        {"about pi", 804, -255},
        {"smallest negative step", -1, 255},
        {"about -pi/2", -402, 0},
        {"about 3pi/2", 1206, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cosineRaw(c.raw), c.expected) << c.what;
    }
}

TEST(Cosine, FollowsTheTrueCosineInEveryQuadrant) {
    // Two turns each way; the table step and the 326/512 scale keep the error
    // within a few steps of 1/256.
    for (int32_t raw = -3217; raw <= 3217; ++raw) {
        const double exact = 256.0 * std::cos(raw / 256.0);
        const int32_t result = cosineRaw(raw);
        EXPECT_NEAR(result, exact, 3.5) << "raw " << raw;
        // The table peaks at 255, so even a cosine of exactly 1 must not reach 256.
        EXPECT_LE(std::abs(result), 255) << "raw " << raw;
    }
}

} // namespace
