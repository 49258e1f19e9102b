#pragma once
// One row of a sprite over the row buffer, clipped already: the pixels
// first ... first + count - 1 of a row of the image, mirrored or not, go to
// out[0 ... count - 1].
#include <cstdint>

namespace up_nivra::up_mode {

struct uc_SpriteRow {
    const uint8_t* pixels; // the image row
    long width;            // of the image, in pixels
    long first;            // the first column drawn, counted on the screen from the sprite's left
    long count;            // > 0
    unsigned bits;         // 1, 2, 4 or 8
    unsigned key;          // the transparent index, or 256 for none
    uint8_t offset;        // the palette offset
    bool mirrored;
    bool behind; // draws only where out holds 0
};

void drawSpriteRow(const uc_SpriteRow& row, uint8_t* out);

} // namespace up_nivra::up_mode
