#pragma once
// Streaming a composed row of palette indices to the LCD.
#include <cstdint>

namespace up_nivra::up_mode {

// Row y of the panel from its 220 indices, each sent as its entry of
// busPalette (colours already shifted to the bus pins). Reads one index past
// the row's end.
void streamIndexRow(const uint8_t* row, long y, const uint32_t* busPalette);

} // namespace up_nivra::up_mode
