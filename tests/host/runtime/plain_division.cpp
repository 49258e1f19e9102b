/*
 * Divides with the host's own operators; the denominator must not be zero.
 */
#include "hardware/rom_division.hpp"

namespace up_nivra::up_hardware {

DivisionResult romDivide(uint32_t numerator, uint32_t denominator) {
    return {numerator / denominator, numerator % denominator};
}

} // namespace up_nivra::up_hardware
