#pragma once
// A row of cached tiles of 1, 2 or 4 bits per pixel, each tile's row spread
// to a byte a pixel: the cache's entries as display/tile_copy.hpp keeps them.
#include <cstdint>

namespace up_nivra::up_mode {

// Row `row` (0 ... 7) of the cached tiles of 1, 2 or 4 bits per pixel into
// out, two words a tile, up to the cache's end entry.
void copyRowOfCache1(const uintptr_t* tiles, long row, uint32_t* out);
void copyRowOfCache2(const uintptr_t* tiles, long row, uint32_t* out);
void copyRowOfCache4(const uintptr_t* tiles, long row, uint32_t* out);

} // namespace up_nivra::up_mode
