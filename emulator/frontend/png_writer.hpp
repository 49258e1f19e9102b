#pragma once
#include "lcd/panel_colour.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace emu {

// Writes an RGB565 image as an 8-bit RGB PNG, each colour widened by
// expandRgb565. Returns an error text, empty on success.
std::string writePng(const std::string& path, const std::vector<uint16_t>& rgb565, unsigned width,
                     unsigned height);

} // namespace emu
