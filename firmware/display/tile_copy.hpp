#pragma once
// Rows of tiles into the row buffer, two words a tile: each tile's 8 indices
// with its flips applied, or 8 zeros for an empty entry or a tile the set lacks.
#include <cstdint>

#include "display/image.hpp"

namespace up_nivra::up_mode {

inline constexpr long tileSize = 8;
// The view of the tile screen: the panel.
inline constexpr long viewWidth = 220;
inline constexpr long viewHeight = 176;
// The most tiles a row of the view touches: from any phase of a tile.
inline constexpr long viewTiles = (tileSize - 1 + viewWidth - 1) / tileSize + 1;

struct uc_TileRun {
    const uint16_t* entries; // the map entries of the run, left to right
    long count;
    const up_image::uc_Image* tileSet; // indexed, 8 x 8 frames
    long row;                          // within a tile, 0 ... 7
};

// Consecutive tiles of a map row, of any depth, pixel by pixel: for a tile set
// off a word boundary, which the cache does not take.
void copyTiles(const uc_TileRun& run, uint32_t* out);

// A map row's tiles across the view, kept while the rows of the view stay in
// it: for each tile the address of its top pixel row with flipX in bit 0 and
// flipY in bit 1; an entry that draws nothing points at a tile of zeros. One
// entry more marks the row's end. `copy` copies a row of them at the set's
// depth.
// The entry after the view's last tile: address 0 with both flips.
inline constexpr uintptr_t tileRowEnd = 3;
struct uc_TileRowCache {
    const uint16_t* first; // the map entry of the view's first tile; null: nothing kept
    const up_image::uc_TileMap* map;
    const up_image::uc_Image* tileSet;
    bool wrap;
    void (*copy)(const uintptr_t* tiles, long row, uint32_t* out);
    uintptr_t tiles[viewTiles + 1];
};

// Whether the set's tiles go through the cache: tiles on whole words.
inline bool cachedTiles(const up_image::uc_Image& tileSet) {
    return (reinterpret_cast<uintptr_t>(tileSet.pixels) & 3) == 0;
}

// The cache filled with map row mapRow's tiles, the view's first at `column`.
// Beyond the map's right edge the map wraps, or, clamped, no tile draws.
void fillTileRowCache(uc_TileRowCache& cache, const up_image::uc_TileMap& map,
                      const up_image::uc_Image& tileSet, const uint16_t* mapRow, long column, bool wrap);

// Row `row` (0 ... 7) of the cached tiles of 8 bits per pixel into out; those
// of other depths have theirs in display/packed_tiles.hpp. Called through the
// cache's `copy`.
void copyRowOfCache(const uintptr_t* tiles, long row, uint32_t* out);

// Row `row` of the view's tiles from map row mapRow, the view's first tile at
// `column`, into out: the cache filled anew when it holds another row.
inline void copyCachedTiles(uc_TileRowCache& cache, const up_image::uc_TileMap& map,
                            const up_image::uc_Image& tileSet, const uint16_t* mapRow, long column, bool wrap,
                            long row, uint32_t* out) {
    if (cache.first != mapRow + column || cache.map != &map || cache.tileSet != &tileSet ||
        cache.wrap != wrap) {
        fillTileRowCache(cache, map, tileSet, mapRow, column, wrap);
    }
    cache.copy(cache.tiles, row, out);
}

} // namespace up_nivra::up_mode
