#pragma once
// The display test images end every drawing case with a marker: the case's
// number, counting from 1, written to a controller register that nothing else
// writes. The host-side checker cuts the LCD trace into cases at the markers.
#include <cstdint>

namespace display_cases {

inline constexpr uint32_t MARKER_REGISTER = 0x80;

} // namespace display_cases
