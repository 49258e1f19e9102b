#pragma once

#include <cstdint>

#include "runtime/fixed_point.hpp"

// Where the blob sources start, how fast they go and how they bounce off the screen edges.
// All of it is integer arithmetic on fixed-point values.
namespace vimble_motion {

constexpr SFixed twoPi = SFixed::fromRaw(1608);
constexpr SFixed halfPi = SFixed::fromRaw(402);
constexpr int32_t screenWidth = 220;
constexpr int32_t screenHeight = 176;

struct Vector {
    SFixed x, y;
};

// Source i of `count`, on a circle of radius 40 around the screen centre (110, 88),
// evenly spaced from angle 0 on.
Vector startPosition(int32_t i, int32_t count);

// Just under 3 pixels per frame in direction `fraction` × 2π, for a fraction in [0, 1).
Vector startVelocity(SFixed fraction);

// One frame along one axis: advance, then reflect off the walls at 0 and at `size`,
// mirroring the overshoot and pointing the velocity inward.
inline void moveAlongAxis(SFixed& position, SFixed& velocity, int32_t size) {
    position += velocity;
    if (position < 0) {
        position = -position;
        velocity = abs(velocity);
    }
    if (position > SFixed(size) - SFixed::fromRaw(1)) {
        position = SFixed(2 * size) - position;
        velocity = -abs(velocity);
    }
}

// The position rounded half up to a whole pixel.
inline int32_t nearestPixel(SFixed position) { return (position + SFixed::fromRaw(128)).toInteger(); }

} // namespace vimble_motion
