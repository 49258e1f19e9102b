#include <gtest/gtest.h>

#include <cstdint>

#include "demo/vimble_motion.hpp"
#include "runtime/xorshift.hpp"

namespace {

using vimble_motion::moveAlongAxis;
using vimble_motion::nearestPixel;

TEST(VimbleStart, FourSourcesSitOnACircleAroundTheCentre) {
    const int32_t expected[4][2] = {{38360, 22528}, {28160, 32728}, {17960, 22528}, {28160, 12328}};
    for (int32_t i = 0; i < 4; ++i) {
        const vimble_motion::Vector p = vimble_motion::startPosition(i, 4);
        EXPECT_EQ(p.x.raw(), expected[i][0]) << "source " << i;
        EXPECT_EQ(p.y.raw(), expected[i][1]) << "source " << i;
    }
}

TEST(VimbleStart, VelocitiesDrawnFromSeedOne) {
    // nextFloat of a generator whose state is 1: the top 8 bits of each new state, as raw.
    uint32_t state = 1;
    const int32_t expected[4][2] = {{765, 0}, {-765, 0}, {-183, 744}, {543, 540}};
    for (const auto& e : expected) {
        state = up_core::up_util::xorshiftStep(state);
        const vimble_motion::Vector v = vimble_motion::startVelocity(SFixed::fromRaw(int32_t(state >> 24)));
        EXPECT_EQ(v.x.raw(), e[0]);
        EXPECT_EQ(v.y.raw(), e[1]);
    }
}

TEST(VimbleMotion, BouncesOffTheWalls) {
    struct Case {
        const char* what;
        int32_t position, velocity, size; // raw, size in pixels
        int32_t movedPosition, movedVelocity;
    } const cases[] = {
        {"right wall", 56200, 765, 220, 55675, -765},
        {"top wall", 100, -300, 176, 200, 300},
        {"inside", 1000, -300, 220, 700, -300},
        {"lands on 0", 300, -300, 220, 0, -300},
        {"lands just below 220", 56000, 319, 220, 56319, 319},
        {"lands on 220", 56000, 320, 220, 56320, -320},
        {"bottom wall", 45000, 100, 176, 45012, -100},
        {"past the right wall, already going left", 56400, -50, 220, 56290, -50},
        {"past the left wall, already going right", -100, 30, 220, 70, 30},
    };
    for (const Case& c : cases) {
        SFixed position = SFixed::fromRaw(c.position);
        SFixed velocity = SFixed::fromRaw(c.velocity);
        moveAlongAxis(position, velocity, c.size);
        EXPECT_EQ(position.raw(), c.movedPosition) << c.what;
        EXPECT_EQ(velocity.raw(), c.movedVelocity) << c.what;
    }
}

TEST(VimbleMotion, NearestPixelRoundsHalfUp) {
    const int32_t cases[][2] = {{128, 1},     {127, 0},    {56319, 220}, {0, 0},
                                {39125, 153}, {22528, 88}, {-129, -1}};
    for (const auto& c : cases) EXPECT_EQ(nearestPixel(SFixed::fromRaw(c[0])), c[1]) << "raw " << c[0];
}

} // namespace
