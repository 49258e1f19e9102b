/*
 * Draws share one generator, created on first use.
 */
#include "runtime/math.hpp"

namespace up_core::up_lang {

uc_StaticRef<up_util::uc_Random> uc_Math::rng;

up_util::uc_Random* uc_Math::sharedRandom() {
    if (rng == nullptr) rng = new up_util::uc_Random();
    return rng;
}

// For 3 and 7, nextInt(4) is shifted up by 3.
long uc_Math::random(long min, long max) { return min + sharedRandom()->nextInt(max - min); }

} // namespace up_core::up_lang
