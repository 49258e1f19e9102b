#pragma once

#include <cstdint>

#include "runtime/fixed_point.hpp"

namespace up_core::up_lang {

// Quarter-wave cosine: entry i is 255 × cos(i × π / 510) rounded to the
// nearest integer, for i = 0 … 255. It runs from 255 down to 0.
extern const uint8_t cosTable[256];

// Cosine of x radians, between -255/256 and 255/256, by one table read.
inline SFixed tableCosine(SFixed x) {
    uint32_t t = static_cast<uint32_t>(x.raw());
    if (x.raw() < 0) {
        t -= 1;
    }
    // 326/512 turns radians in steps of 1/256 into 1/1024 turns, so that a
    // quarter turn is 256 steps of the table.
    const int32_t k = static_cast<int32_t>(t * 326u) >> 9;
    const uint32_t quadrant = static_cast<uint32_t>(k >> 8) & 3u;
    const uint32_t step = static_cast<uint32_t>(k) & 255u;
    switch (quadrant) {
    case 0:
        return SFixed::fromRaw(cosTable[step]);
    case 1:
        return SFixed::fromRaw(-cosTable[255 - step]);
    case 2:
        return SFixed::fromRaw(-cosTable[step]);
    default:
        return SFixed::fromRaw(cosTable[255 - step]);
    }
}

} // namespace up_core::up_lang
