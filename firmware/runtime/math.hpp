#pragma once
// Shared random draws and the table cosine.
#include "runtime/cosine.hpp"
#include "runtime/fixed_point.hpp"
#include "runtime/random.hpp"
#include "runtime/ref.hpp"

namespace up_core::up_lang {

class uc_Math {
public:
    // The generator behind `random`; null until first needed.
    static uc_StaticRef<up_util::uc_Random> rng;

    // `rng`, created and stored on first use.
    static up_util::uc_Random* sharedRandom();

    // min to max - 1 from the shared generator; max must exceed min.
    static long random(long min, long max);

    // Cosine of x radians, between -255/256 and 255/256. The sine of x is the
    // cosine of x - 402/256.
    static SFixed cos(SFixed x) { return tableCosine(x); }
};

} // namespace up_core::up_lang
