#pragma once
#include <cstdint>

namespace emu {

// One RGB565 panel colour as 8-bit red, green, blue, each channel widened by
// bit replication (5 bits abcde become abcdeabc, 6 bits abcdef become
// abcdefab), so that black and white stay exact and every step is even.
struct Rgb888 {
    uint8_t r, g, b;
};

constexpr Rgb888 expandRgb565(uint16_t colour) {
    uint8_t r = (colour >> 11) & 0x1F, g = (colour >> 5) & 0x3F, b = colour & 0x1F;
    return {static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
            static_cast<uint8_t>(b << 3 | b >> 2)};
}

} // namespace emu
