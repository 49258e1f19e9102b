#pragma once

#include <cstdint>

// Bitmap fonts: a constant byte table read in place.
//
//   byte 0   cell width: number of column bytes in every glyph record
//   byte 1   height in pixel rows, at most 8
//   byte 2   character code of the first glyph
//   byte 3   unused
//   byte 4   one glyph record per code, from the first code up to 127
//
// A glyph record is the glyph's width in columns (its advance before the
// spacing), then one byte per column of the cell, left to right; bit j of a
// column byte is the pixel in row j, bit 0 the top row.
namespace up_nivra::up_font {

class FontTable {
public:
    static constexpr unsigned headerSize = 4;
    static constexpr unsigned lastCode = 127;

    explicit constexpr FontTable(const uint8_t* bytes) : bytes_(bytes) {}

    constexpr uint8_t cellWidth() const { return bytes_[0]; }
    constexpr uint8_t height() const { return bytes_[1]; }
    constexpr uint8_t firstCode() const { return bytes_[2]; }
    constexpr unsigned recordSize() const { return 1u + cellWidth(); }

    // The glyph record of a character, or null when the font has none for it.
    constexpr const uint8_t* glyph(uint8_t code) const {
        if (code < firstCode() || code > lastCode) {
            return nullptr;
        }
        return bytes_ + headerSize + (code - firstCode()) * recordSize();
    }

private:
    const uint8_t* bytes_;
};

// Hands the set pixels of a glyph to plot(x, y), its cell's top-left at
// (left, top) on a screen of the given size. A column is drawn only when its
// x and the top row both lie on the screen; rows below the bottom edge are
// left for plot to reject.
template <typename Plot>
void drawGlyph(const uint8_t* glyph, unsigned rows, int32_t left, int32_t top, int32_t width, int32_t height,
               Plot plot) {
    const uint8_t glyphWidth = glyph[0];
    if (static_cast<uint32_t>(top) >= static_cast<uint32_t>(height)) {
        return;
    }
    for (unsigned column = 0; column < glyphWidth; ++column) {
        const int32_t x = left + static_cast<int32_t>(column);
        if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(width)) {
            continue;
        }
        const uint8_t bits = glyph[1 + column];
        for (unsigned row = 0; row < rows; ++row) {
            if (bits & (1u << row)) {
                plot(x, top + static_cast<int32_t>(row));
            }
        }
    }
}

} // namespace up_nivra::up_font
