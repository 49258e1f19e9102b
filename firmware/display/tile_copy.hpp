#pragma once
// One row of consecutive tiles of a map row into the row buffer, two words a
// tile: each tile's 8 indices with its flips applied, or 8 zeros for an empty
// entry or a tile the set lacks.
#include <cstdint>

#include "display/image.hpp"

namespace up_nivra::up_mode {

struct uc_TileRun {
    const uint16_t* entries; // the map entries of the run, left to right
    long count;
    const up_image::uc_Image* tileSet; // indexed, 8 x 8 frames
    long row;                          // within a tile, 0 ... 7
};

void copyTiles(const uc_TileRun& run, uint32_t* out);

} // namespace up_nivra::up_mode
