#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace emu {

// Writes an RGB565 image as an 8-bit RGB PNG, each channel widened by bit
// replication (5 bits abcde become abcdeabc, 6 bits abcdef become
// abcdefab). Returns an error text, empty on success.
std::string writePng(const std::string& path, const std::vector<uint16_t>& rgb565, unsigned width,
                     unsigned height);

// One RGB565 colour as 8-bit red, green, blue.
struct Rgb888 {
    uint8_t r, g, b;
};
Rgb888 expandRgb565(uint16_t colour);

} // namespace emu
