/*
 * Pins the exact results of two chained steps from seed 1, and that a zero state stays zero.
 */
#include <gtest/gtest.h>

#include "runtime/xorshift.hpp"

namespace {

using up_core::up_util::xorshiftStep;

TEST(Xorshift, StepsFromSeedOne) {
    EXPECT_EQ(xorshiftStep(1), 0x00420231u);
    EXPECT_EQ(xorshiftStep(0x00420231u), 0x80244511u);
}

TEST(Xorshift, ZeroStaysZero) { EXPECT_EQ(xorshiftStep(0), 0u); }

} // namespace
