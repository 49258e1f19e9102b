#pragma once
// Pictures in flash, as the asset step of the build writes them: images and
// sprite sheets, tile sets and tile maps. Plain constant data, no objects.
#include <cstdint>

namespace up_nivra::up_image {

// An image, or a sheet of equal frames. Indexed pixels (1, 2, 4 or 8 bits)
// name entries of an RGB565 palette; 16-bit pixels are RGB565 colours.
//
// Pixels run left to right, rows top to bottom, frames one after another:
// frame f starts at pixels + f * frameBytes(). Every row starts on a byte;
// within a byte the leftmost pixel is in the most significant bits. 16-bit
// pixels are halfwords (the pixel data is then halfword aligned).
struct uc_Image {
    uint16_t width;  // of one frame, in pixels
    uint16_t height; // of one frame, in pixels
    uint16_t frames; // 1 for a plain image
    uint8_t bitsPerPixel; // 1, 2, 4, 8 or 16
    uint8_t flags;        // hasTransparent
    uint16_t transparent; // the palette index, or at 16 bits the colour, that is not drawn
    uint16_t paletteSize; // entries of palette; 0 at 16 bits
    const uint16_t* palette; // RGB565; null at 16 bits
    const uint8_t* pixels;

    static constexpr uint8_t hasTransparent = 1;

    constexpr uint32_t rowBytes() const { return (uint32_t(width) * bitsPerPixel + 7) / 8; }
    constexpr uint32_t frameBytes() const { return rowBytes() * height; }
};

// A map of 8 x 8 tiles, row by row. Each entry is a tile number of its tile
// set (an image whose frames are the 8 x 8 tiles) in the low 12 bits, or
// `empty`, and may carry the flip bits.
struct uc_TileMap {
    uint16_t width;  // in tiles
    uint16_t height; // in tiles
    const uint16_t* tiles;

    static constexpr uint16_t tileMask = 0x0FFF;
    static constexpr uint16_t empty = 0x0FFF; // no tile: the layer's backdrop shows
    static constexpr uint16_t flipX = 0x4000;
    static constexpr uint16_t flipY = 0x8000;
};

} // namespace up_nivra::up_image
