#pragma once

#include <cstdint>

namespace up_core::up_util {

// One step of the 32-bit xorshift generator (shifts 17, 13, 5). A state of 0
// stays 0.
constexpr uint32_t xorshiftStep(uint32_t x) {
    x ^= x << 17;
    x ^= x >> 13;
    x ^= x << 5;
    return x;
}

} // namespace up_core::up_util
