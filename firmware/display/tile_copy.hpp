#pragma once
// One row of one tile into two words of the row buffer: the tile's 8 indices,
// its flips applied, or 8 zeros for an empty entry or a tile the set lacks.
#include <cstdint>

#include "display/image.hpp"

namespace up_nivra::up_mode {

struct uc_TileCopy {
    void (*tile)(const uc_TileCopy& copy, uint16_t entry, uint32_t* out);
    const uint8_t* pixels; // the tile set's
    uint16_t frames;
    uint8_t row;  // within a tile, 0 ... 7
    uint8_t bits; // per pixel
};

// The copy of tile row `row` of an indexed tile set of 8 x 8 frames.
uc_TileCopy tileCopy(const up_image::uc_Image& tileSet, long row);

} // namespace up_nivra::up_mode
