#include "display/tile_copy.hpp"

#include "display/image_pixels.hpp"
#include "display/ram_code.hpp"

RAM_CODE_SECTION("tile_copy");

namespace up_nivra::up_mode {

using up_image::uc_Image;
using up_image::uc_TileMap;

namespace {

// Entries below this name a tile of the set; the rest, `empty` among them, none.
unsigned tileLimit(const uc_Image& set) { return set.frames < uc_TileMap::empty ? set.frames : uc_TileMap::empty; }

// Whole words of 8-bit tiles: a tile's row is two word loads, mirrored by
// reversing their bytes and swapping them. On the target in assembler: the
// compiler keeps the flipped rows' base and the limit in high registers that it
// moves to low ones on every tile, and cannot pair the stores into one STM.
#if defined(__arm__)
// clang-format off
RAM_CODE("tile_copy") void copyWords(const uc_TileRun& run, uint32_t* out) {
    const uint32_t* const pixels = reinterpret_cast<const uint32_t*>(run.tileSet->pixels);
    // The tile number times 64 (its byte offset) is compared with the limit
    // times 64, and the entry's flips are tested as the sign of a shift.
    register const uint16_t* entry asm("r0") = run.entries;
    register uint32_t* target asm("r1") = out;
    register const uint32_t* rows asm("r2") = pixels + 2 * run.row;
    register uint32_t value asm("r3");
    register uint32_t left asm("r4");
    register uint32_t right asm("r5");
    const uint32_t* const flippedRows = pixels + 2 * (7 - run.row);
    const uint32_t limit = tileLimit(*run.tileSet) * 64;
    uint32_t* const end = out + 2 * run.count;
    asm volatile(
        ".syntax unified\n"
        "1:\n\t"
        "ldrh %[value], [%[entry]]\n\t"
        "adds %[entry], %[entry], #2\n\t"
        "lsls %[left], %[value], #20\n\t"
        "lsrs %[left], %[left], #14\n\t"
        "cmp %[left], %[limit]\n\t"
        "bhs 5f\n\t"
        "lsls %[right], %[value], #16\n\t"
        "bmi 6f\n\t"
        "adds %[left], %[left], %[rows]\n"
        "2:\n\t"
        "ldr %[right], [%[left], #4]\n\t"
        "ldr %[left], [%[left], #0]\n\t"
        "lsls %[value], %[value], #17\n\t"
        "bmi 7f\n\t"
        "stm %[target]!, {%[left], %[right]}\n"
        "3:\n\t"
        "cmp %[target], %[end]\n\t"
        "bne 1b\n\t"
        "b 8f\n"
        "5:\n\t" // no tile
        "movs %[left], #0\n\t"
        "movs %[right], #0\n\t"
        "stm %[target]!, {%[left], %[right]}\n\t"
        "b 3b\n"
        "6:\n\t" // flipped top to bottom
        "add %[left], %[flipped]\n\t"
        "b 2b\n"
        "7:\n\t" // mirrored
        "rev %[left], %[left]\n\t"
        "rev %[right], %[right]\n\t"
        "str %[right], [%[target], #0]\n\t"
        "str %[left], [%[target], #4]\n\t"
        "adds %[target], %[target], #8\n\t"
        "b 3b\n"
        "8:\n\t"
        ".syntax divided"
        : [entry] "+l"(entry), [target] "+l"(target), [value] "=&l"(value), [left] "=&l"(left),
          [right] "=&l"(right)
        : [rows] "l"(rows), [flipped] "h"(flippedRows), [limit] "h"(limit), [end] "h"(end)
        : "cc", "memory");
}
// clang-format on
#else
void copyWords(const uc_TileRun& run, uint32_t* out) {
    const uint32_t* const pixels = reinterpret_cast<const uint32_t*>(run.tileSet->pixels);
    const uint32_t* const rows = pixels + 2 * run.row;
    const uint32_t* const flippedRows = pixels + 2 * (7 - run.row);
    const unsigned limit = tileLimit(*run.tileSet);
    const uint16_t* entry = run.entries;
    uint32_t* const end = out + 2 * run.count;
    for (; out != end; out += 2) {
        const unsigned e = *entry++;
        const unsigned tile = e & uc_TileMap::tileMask;
        if (tile >= limit) {
            out[0] = out[1] = 0;
            continue;
        }
        const uint32_t* source = (e & uc_TileMap::flipY ? flippedRows : rows) + 16 * tile;
        const uint32_t left = source[0], right = source[1];
        if (e & uc_TileMap::flipX) {
            out[0] = __builtin_bswap32(right);
            out[1] = __builtin_bswap32(left);
        } else {
            out[0] = left;
            out[1] = right;
        }
    }
}
#endif

// Any depth, pixel by pixel.
void copyPixels(const uc_TileRun& run, uint32_t* out) {
    const uc_Image& set = *run.tileSet;
    const unsigned limit = tileLimit(set);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
    for (long k = 0; k < run.count; ++k, bytes += 8) {
        const unsigned e = run.entries[k];
        const unsigned tile = e & uc_TileMap::tileMask;
        if (tile >= limit) {
            for (long x = 0; x < 8; ++x) bytes[x] = 0;
            continue;
        }
        const long row = e & uc_TileMap::flipY ? 7 - run.row : run.row;
        const uint8_t* source = set.pixels + (tile * 8 + row) * set.bitsPerPixel;
        const bool mirrored = (e & uc_TileMap::flipX) != 0;
        for (long x = 0; x < 8; ++x) {
            bytes[mirrored ? 7 - x : x] = static_cast<uint8_t>(up_image::indexAt(source, set.bitsPerPixel, x));
        }
    }
}

} // namespace

void copyTiles(const uc_TileRun& run, uint32_t* out) {
    const uc_Image& set = *run.tileSet;
    const bool wordAligned = (reinterpret_cast<uintptr_t>(set.pixels) & 3) == 0;
    if (set.bitsPerPixel == 8 && wordAligned) {
        copyWords(run, out);
    } else {
        copyPixels(run, out);
    }
}

} // namespace up_nivra::up_mode
