#pragma once
// Streaming a composed row of palette indices to the LCD.
#include <cstdint>

#include "display/ram_code.hpp"

namespace up_nivra::up_mode {

// A row's 220 pixels from its indices at the GRAM address, each sent as its
// entry of busPalette (colours already shifted to the bus pins), with the GRAM
// data port selected. Reads one index past the row's end.
RAM_CALLED void streamIndices(const uint8_t* row, const uint32_t* busPalette);

} // namespace up_nivra::up_mode
