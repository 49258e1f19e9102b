#pragma once

#include <cstdint>

namespace up_nivra::up_hardware {

struct DivisionResult {
    uint32_t quotient;
    uint32_t remainder;
};

// Unsigned division with remainder by the microcontroller ROM's routine. The
// host tests link a plain division in its place.
DivisionResult romDivide(uint32_t numerator, uint32_t denominator);

} // namespace up_nivra::up_hardware
