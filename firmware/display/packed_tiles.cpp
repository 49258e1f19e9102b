// The pixels of a packed row, the first in the top bits of its first byte,
// spread by halving: each step moves every other field of the bits it holds
// up a byte (then a halfword), so that a word of four pixels takes a few
// shifts and masks rather than a loop over its pixels.
#include "display/packed_tiles.hpp"

#include <cstring>

#include "display/tile_copy.hpp"

namespace up_nivra::up_mode {

namespace {

// Two bytes of 4-bit pixels, b0 | b1 << 8, as four bytes: b0's high nibble,
// its low one, then b1's. b1 moves up a byte as b1 * 0xFF00 is added (the
// core multiplies in a cycle).
uint32_t spread4(uint32_t bytes) {
    const uint32_t halves = bytes + (bytes >> 8) * 0xFF00;
    return (halves >> 4 & 0x000F000F) | (halves & 0x000F000F) << 8;
}

// A byte of 2-bit pixels as four bytes, its top pair first.
uint32_t spread2(uint32_t byte) {
    const uint32_t halves = byte >> 4 | (byte & 0x0F) << 16;
    return (halves >> 2 & 0x00030003) | (halves & 0x00030003) << 8;
}

// A nibble of 1-bit pixels as four bytes, its top bit first.
uint32_t spread1(uint32_t nibble) {
    const uint32_t halves = nibble >> 2 | (nibble & 3) << 16;
    return (halves >> 1 & 0x00010001) | (halves & 0x00010001) << 8;
}

// A tile row's 8 pixels as two words, the first four in `left`.
template <unsigned Bits>
void spreadRow(const uint8_t* row, uint32_t& left, uint32_t& right) {
    if constexpr (Bits == 4) {
        uint32_t word; // the four bytes in order: a little-endian load of the whole row
        std::memcpy(&word, __builtin_assume_aligned(row, 4), 4);
        left = spread4(word & 0xFFFF);
        right = spread4(word >> 16);
    } else if constexpr (Bits == 2) {
        left = spread2(row[0]);
        right = spread2(row[1]);
    } else {
        left = spread1(row[0] >> 4);
        right = spread1(row[0] & 0x0F);
    }
}


template <unsigned Bits>
void copyPackedRows(const uintptr_t* tiles, long row, uint32_t* out) {
    const long down = Bits * row, up = Bits * (7 - row);
    for (uintptr_t a = *tiles; a != tileRowEnd; a = *++tiles, out += 2) {
        const uint8_t* source = reinterpret_cast<const uint8_t*>(a & ~uintptr_t(3)) + (a & 2 ? up : down);
        uint32_t left, right;
        spreadRow<Bits>(source, left, right);
        if (a & 1) {
            out[0] = __builtin_bswap32(right);
            out[1] = __builtin_bswap32(left);
        } else {
            out[0] = left;
            out[1] = right;
        }
    }
}

} // namespace

void copyRowOfCache1(const uintptr_t* tiles, long row, uint32_t* out) { copyPackedRows<1>(tiles, row, out); }
void copyRowOfCache2(const uintptr_t* tiles, long row, uint32_t* out) { copyPackedRows<2>(tiles, row, out); }

#if defined(__arm__)
// The same for 4 bits, one word a tile row: the row's offset from the
// entry's address, less the entry's flip bits (so that the load is aligned
// and the entry keeps them for the mirroring), waits in a high register for
// each of the four flips. spread4 on each halfword of the row in the low
// registers: the two constants, the halfword and its pixels, a scratch.
// clang-format off
// spread4 in place on the halfword in `half`.
#define SPREAD4(half)                                     \
    "lsrs %[scratch], %[" half "], #8\n\t"                \
    "muls %[scratch], %[moveUp], %[scratch]\n\t"          \
    "adds %[" half "], %[" half "], %[scratch]\n\t"        \
    "lsrs %[scratch], %[" half "], #4\n\t"                \
    "ands %[scratch], %[nibbles]\n\t"                     \
    "ands %[" half "], %[nibbles]\n\t"                    \
    "lsls %[" half "], %[" half "], #8\n\t"               \
    "orrs %[" half "], %[scratch]\n\t"
void copyRowOfCache4(const uintptr_t* tiles, long row, uint32_t* out) {
    register const uintptr_t* tile asm("r0") = tiles;
    register uint32_t* target asm("r1") = out;
    register uint32_t address asm("r2");
    register uint32_t scratch asm("r3");
    register uint32_t left asm("r4");
    register uint32_t right asm("r5");
    const uint32_t moveUp = 0xFF00, nibbles = 0x000F000F;
    const uint32_t plain = 4 * row, mirrored = 4 * row - 1, flipped = 28 - 4 * row - 2,
                   both = 28 - 4 * row - 3;
    asm volatile(
        ".syntax unified\n"
        "1:\n\t"
        "ldm %[tile]!, {%[address]}\n\t"
        "lsls %[scratch], %[address], #31\n\t" // C: flipY, Z: not mirrored
        "bcs 5f\n\t"
        "bne 4f\n\t"
        "mov %[scratch], %[plain]\n"
        "2:\n\t"
        "ldr %[right], [%[address], %[scratch]]\n\t"
        "uxth %[left], %[right]\n\t"
        SPREAD4("left")
        "lsrs %[right], %[right], #16\n\t"
        SPREAD4("right")
        "lsls %[scratch], %[address], #31\n\t" // N: mirrored
        "bmi 3f\n\t"
        "stm %[target]!, {%[left], %[right]}\n\t"
        "b 1b\n"
        "3:\n\t"
        "rev %[left], %[left]\n\t"
        "rev %[right], %[right]\n\t"
        "str %[right], [%[target], #0]\n\t"
        "str %[left], [%[target], #4]\n\t"
        "adds %[target], %[target], #8\n\t"
        "b 1b\n"
        "4:\n\t"
        "mov %[scratch], %[mirrored]\n\t"
        "b 2b\n"
        "5:\n\t"
        "bne 6f\n\t"
        "mov %[scratch], %[flipped]\n\t"
        "b 2b\n"
        "6:\n\t"
        "subs %[scratch], %[address], #3\n\t" // the end entry, address 0 with both flips
        "beq 9f\n\t"
        "mov %[scratch], %[both]\n\t"
        "b 2b\n"
        "9:\n\t"
        ".syntax divided"
        : [tile] "+l"(tile), [target] "+l"(target), [address] "=&l"(address), [scratch] "=&l"(scratch),
          [left] "=&l"(left), [right] "=&l"(right)
        : [moveUp] "l"(moveUp), [nibbles] "l"(nibbles), [plain] "h"(plain), [mirrored] "h"(mirrored),
          [flipped] "h"(flipped), [both] "h"(both)
        : "cc", "memory");
}
#undef SPREAD4
// clang-format on
#else
void copyRowOfCache4(const uintptr_t* tiles, long row, uint32_t* out) { copyPackedRows<4>(tiles, row, out); }
#endif

} // namespace up_nivra::up_mode
