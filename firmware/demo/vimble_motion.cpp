/*
 * Turns an index or a fraction into an angle and reads both coordinates from one cosine table.
 */
#include "demo/vimble_motion.hpp"

#include "runtime/cosine.hpp"

namespace vimble_motion {

namespace {

SFixed cosine(SFixed a) { return up_core::up_lang::tableCosine(a); }
SFixed sine(SFixed a) { return up_core::up_lang::tableCosine(a - halfPi); }

} // namespace

Vector startPosition(int32_t i, int32_t count) {
    // With count 4, source 1 gets raw 402, a quarter turn, and starts near (110, 128).
    const SFixed angle = SFixed(i) * twoPi / SFixed(count);
    return {SFixed(110) + cosine(angle) * 40, SFixed(88) + sine(angle) * 40};
}

Vector startVelocity(SFixed fraction) {
    const SFixed direction = fraction * twoPi;
    return {cosine(direction) * 3, sine(direction) * 3};
}

} // namespace vimble_motion
