#pragma once
// A picture made into the console's image format: indexed pixels of 1, 2, 4
// or 8 bits with an RGB565 palette, or RGB565 pixels; one palette index (or
// colour) for the transparent pixels; the picture cut into equal frames.
#include <cstdint>
#include <optional>
#include <vector>

#include "png_reader.hpp"

namespace assets {

struct ImageOptions {
    std::optional<int> depth; // 1, 2, 4, 8 or 16; the least that holds the colours if not given
    uint32_t frameWidth = 0;  // 0: the whole picture is one frame
    uint32_t frameHeight = 0;
    bool reduceColours = false; // more colours than the depth holds: reduce them instead of refusing
};

struct ConvertedImage {
    uint16_t width = 0; // of a frame
    uint16_t height = 0;
    uint16_t frames = 1;
    uint8_t bitsPerPixel = 0;
    bool hasTransparent = false;
    uint16_t transparent = 0; // the palette index, or at 16 bits the colour
    std::vector<uint16_t> palette;
    std::vector<uint8_t> pixels; // frames one after another, rows from a byte, leftmost pixel high
};

// A pixel whose alpha is below this is transparent; any other is opaque.
constexpr uint8_t kOpaqueAlpha = 128;

uint16_t toRgb565(Rgba colour);

// Throws AssetError for a size that is not a multiple of the frame, or more
// colours than the depth holds when reduction is not asked for.
ConvertedImage convertImage(const PngPicture& picture, const ImageOptions& options);

} // namespace assets
