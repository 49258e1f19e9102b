#include "display/tile_copy.hpp"

#include "display/packed_tiles.hpp"
#include "display/ram_code.hpp"

RAM_CODE_SECTION("tile_copy");

namespace up_nivra::up_mode {

using up_image::uc_Image;
using up_image::uc_TileMap;

namespace {

// Entries below this name a tile of the set; the rest, `empty` among them, none.
unsigned tileLimit(const uc_Image& set) {
    return set.frames < uc_TileMap::empty ? set.frames : uc_TileMap::empty;
}

// Nothing to draw, read as a tile.
alignas(4) constexpr uint8_t noTile[64] = {};

// The map entry's flip bits, shifted down, are the cache entry's.
static_assert(uc_TileMap::flipX >> 14 == 1 && uc_TileMap::flipY >> 14 == 2 && uc_TileMap::tileMask < 1u << 14);

// The entries of a run of tiles of TileBytes each, no edge within it.
template <unsigned TileBytes>
void fillRun(uintptr_t* tiles, const uint16_t* entries, long count, const uc_Image& tileSet) {
    const unsigned limit = tileLimit(tileSet);
    const uintptr_t pixels = reinterpret_cast<uintptr_t>(tileSet.pixels);
    for (const uint16_t* const end = entries + count; entries != end; ++entries, ++tiles) {
        const unsigned e = *entries;
        const unsigned tile = e & uc_TileMap::tileMask;
        *tiles = tile < limit ? (pixels + TileBytes * tile) | e >> 14 : reinterpret_cast<uintptr_t>(noTile);
    }
}

// The view's tiles from map row mapRow, the first at `column`, of TileBytes
// each.
template <unsigned TileBytes>
void fillTiles(uintptr_t* tiles, const uc_TileMap& map, const uc_Image& tileSet, const uint16_t* mapRow, long column,
               bool wrap) {
    for (long k = 0; k < viewTiles;) {
        if (column == map.width && !wrap) {
            for (; k < viewTiles; ++k) tiles[k] = reinterpret_cast<uintptr_t>(noTile);
            break;
        }
        if (column == map.width) column = 0;
        const long count = map.width - column < viewTiles - k ? map.width - column : viewTiles - k;
        fillRun<TileBytes>(tiles + k, mapRow + column, count, tileSet);
        k += count;
        column += count;
    }
}

} // namespace

void fillTileRowCache(uc_TileRowCache& cache, const uc_TileMap& map, const uc_Image& tileSet,
                      const uint16_t* mapRow, long column, bool wrap) {
    cache.first = mapRow + column;
    cache.map = &map;
    cache.tileSet = &tileSet;
    cache.wrap = wrap;
    // An 8 x 8 tile takes 8 bytes a bit of depth.
    switch (tileSet.bitsPerPixel) {
    case 1:
        cache.copy = copyRowOfCache1;
        fillTiles<8>(cache.tiles, map, tileSet, mapRow, column, wrap);
        break;
    case 2:
        cache.copy = copyRowOfCache2;
        fillTiles<16>(cache.tiles, map, tileSet, mapRow, column, wrap);
        break;
    case 4:
        cache.copy = copyRowOfCache4;
        fillTiles<32>(cache.tiles, map, tileSet, mapRow, column, wrap);
        break;
    default:
        cache.copy = copyRowOfCache;
        fillTiles<64>(cache.tiles, map, tileSet, mapRow, column, wrap);
        break;
    }
    cache.tiles[viewTiles] = tileRowEnd;
}

// The cached tiles' row: two word loads a tile, 8 r bytes below its top row or
// 56 - 8 r below it when flipped top to bottom, mirrored by reversing the
// words' bytes and swapping them.
// The entry after the view's last tile, address 0 with both flips, ends the row.
#if defined(__arm__)
// clang-format off
// A tile with neither flip: its two words straight across. Shifting the entry
// left by 30 leaves Z set for no flip, N for flipY and flipX in bit 30.
#define PLAIN_TILE                                  \
    "ldm %[tile]!, {%[address]}\n\t"                \
    "lsls %[scratch], %[address], #30\n\t"          \
    "bne 4f\n\t"                                    \
    "ldr %[left], [%[address], %[offset]]\n\t"      \
    "ldr %[right], [%[address], %[offset4]]\n\t"    \
    "stm %[target]!, {%[left], %[right]}\n\t"
RAM_CODE("tile_copy") void copyRowOfCache(const uintptr_t* tiles, long row, uint32_t* out) {
    // Carried in the low registers for the loads' register offsets: the row's
    // offset and the one 4 bytes on; the flipped tiles' offsets wait in high
    // registers.
    register const uintptr_t* tile asm("r0") = tiles;
    register uint32_t* target asm("r1") = out;
    register uint32_t address asm("r2");
    register uint32_t scratch asm("r3");
    register uint32_t left asm("r4");
    register uint32_t right asm("r5");
    const uint32_t offset = 8 * row, offset4 = 8 * row + 4;
    const uint32_t up = 56 - 8 * row, up4 = 60 - 8 * row;
    asm volatile(
        ".syntax unified\n"
        "1:\n\t"
        PLAIN_TILE
        PLAIN_TILE
        "b 1b\n"
        "4:\n\t"
        "bmi 6f\n\t"
        "subs %[address], %[address], #1\n\t" // mirrored
        "ldr %[left], [%[address], %[offset]]\n\t"
        "ldr %[right], [%[address], %[offset4]]\n"
        "5:\n\t"
        "rev %[left], %[left]\n\t"
        "rev %[right], %[right]\n\t"
        "str %[right], [%[target], #0]\n\t"
        "str %[left], [%[target], #4]\n\t"
        "adds %[target], %[target], #8\n\t"
        "b 1b\n"
        "6:\n\t" // flipped top to bottom, perhaps mirrored too
        "lsls %[scratch], %[address], #31\n\t"
        "bne 7f\n\t"
        "subs %[address], %[address], #2\n\t"
        "mov %[scratch], %[up]\n\t"
        "ldr %[left], [%[address], %[scratch]]\n\t"
        "mov %[scratch], %[up4]\n\t"
        "ldr %[right], [%[address], %[scratch]]\n\t"
        "stm %[target]!, {%[left], %[right]}\n\t"
        "b 1b\n"
        "7:\n\t"
        "subs %[address], %[address], #3\n\t"
        "beq 9f\n\t"
        "mov %[scratch], %[up]\n\t"
        "ldr %[left], [%[address], %[scratch]]\n\t"
        "mov %[scratch], %[up4]\n\t"
        "ldr %[right], [%[address], %[scratch]]\n\t"
        "b 5b\n"
        "9:\n\t"
        ".syntax divided"
        : [tile] "+l"(tile), [target] "+l"(target), [address] "=&l"(address), [scratch] "=&l"(scratch),
          [left] "=&l"(left), [right] "=&l"(right)
        : [offset] "l"(offset), [offset4] "l"(offset4), [up] "h"(up), [up4] "h"(up4)
        : "cc", "memory");
}
#undef PLAIN_TILE
// clang-format on
#else
void copyRowOfCache(const uintptr_t* tiles, long row, uint32_t* out) {
    for (long k = 0; k < viewTiles; ++k, out += 2) {
        const uintptr_t a = tiles[k];
        const bool mirrored = (a & 1) != 0, flipped = (a & 2) != 0;
        const uint32_t* source =
            reinterpret_cast<const uint32_t*>((a & ~uintptr_t(3)) + (flipped ? 56 - 8 * row : 8 * row));
        if (mirrored) {
            out[0] = __builtin_bswap32(source[1]);
            out[1] = __builtin_bswap32(source[0]);
        } else {
            out[0] = source[0];
            out[1] = source[1];
        }
    }
}
#endif

namespace {

// A depth known at compile time: every pixel's byte, shift and place are
// constants of the unrolled loops.
template <unsigned Bits>
void copyTilesOf(const uc_TileRun& run, uint32_t* out) {
    constexpr unsigned mask = (1u << Bits) - 1;
    const uc_Image& set = *run.tileSet;
    const unsigned limit = tileLimit(set);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
    for (long k = 0; k < run.count; ++k, bytes += 8) {
        const unsigned e = run.entries[k];
        const unsigned tile = e & uc_TileMap::tileMask;
        if (tile >= limit) {
            out[2 * k] = out[2 * k + 1] = 0;
            continue;
        }
        const long row = e & uc_TileMap::flipY ? 7 - run.row : run.row;
        const uint8_t* source = set.pixels + (tile * 8 + row) * Bits;
        const bool mirrored = (e & uc_TileMap::flipX) != 0;
        if constexpr (Bits == 8) {
            for (unsigned x = 0; x < 8; ++x) bytes[mirrored ? 7 - x : x] = source[x];
        } else {
            // The row's Bits bytes, the first in the top bits, read once: the
            // byte stores below could otherwise alias them.
            uint32_t bits = 0;
            for (unsigned i = 0; i < Bits; ++i) bits |= uint32_t(source[i]) << (24 - 8 * i);
            if (mirrored) {
                for (unsigned x = 0; x < 8; ++x) bytes[7 - x] = (bits >> (32 - Bits * (x + 1))) & mask;
            } else {
                for (unsigned x = 0; x < 8; ++x) bytes[x] = (bits >> (32 - Bits * (x + 1))) & mask;
            }
        }
    }
}

} // namespace

void copyTiles(const uc_TileRun& run, uint32_t* out) {
    switch (run.tileSet->bitsPerPixel) {
    case 1:
        copyTilesOf<1>(run, out);
        break;
    case 2:
        copyTilesOf<2>(run, out);
        break;
    case 4:
        copyTilesOf<4>(run, out);
        break;
    default:
        copyTilesOf<8>(run, out);
        break;
    }
}

} // namespace up_nivra::up_mode
