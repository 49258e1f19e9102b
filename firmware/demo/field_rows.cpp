// The renderer's row loop. It runs from RAM: the start-up copies it there with the
// initialised data, so its instruction fetches pay no flash wait states and only the
// field table's reads do. The column loops are unrolled passes with pointer walks, so
// every access of a pass is an immediate offset from a pointer register.
//
// The hot code is written in assembler (GCC 12, cortex-m0plus). In C the compiler keeps
// the running field sum in a high register and spends a cycle a pixel moving it, cannot
// give the four-source loop the eight low registers it needs, keeps py − y of every
// source as a counter of its own on the stack, and holds the bus registers' addresses
// in high registers that it saves and moves around. The assembler text is spelt out
// pixel by pixel with the macros below rather than left to an assembler loop, so that
// the compiler sees the length of the code it places its literals and branches around.

#include <cstddef>
#include <cstdint>

#include "demo/field_rows.hpp"
#include "display/lcd_bus.hpp"

// The routines below go to the section .data.field_rows, which the image's linker
// script puts with the initialised data. Declared here first with the flags of both,
// writable data and code, so that the output section keeps being writable data; the
// compiler's own directive for it, naming code only, then changes nothing.
asm(".section .data.field_rows, \"awx\", %progbits\n\t.previous");

namespace {

using up_nivra::up_hardware::LCDHEIGHT;
using up_nivra::up_hardware::LCDWIDTH;

// The computing loops run passes of 32 pixels, the most that the immediate offsets of
// LDRB (0 … 31 bytes) and STRH (0 … 62 bytes) reach: 220 = 28 + 6 × 32. The first pass
// enters at pixel 4, with the table rows and the row buffer taken 4 pixels back.
constexpr long kPass = 32;
constexpr long kFirstPassSkip = kPass - LCDWIDTH % kPass;
static_assert(kFirstPassSkip == 4);
// clang-format off
#define PASS_OF_32(PIXEL)                                                                                  \
    PIXEL(0) PIXEL(1) PIXEL(2) PIXEL(3) "3:\n\t" PIXEL(4) PIXEL(5) PIXEL(6) PIXEL(7) PIXEL(8) PIXEL(9)   \
    PIXEL(10) PIXEL(11) PIXEL(12) PIXEL(13) PIXEL(14) PIXEL(15) PIXEL(16) PIXEL(17) PIXEL(18) PIXEL(19) \
    PIXEL(20) PIXEL(21) PIXEL(22) PIXEL(23) PIXEL(24) PIXEL(25) PIXEL(26) PIXEL(27) PIXEL(28) PIXEL(29) \
    PIXEL(30) PIXEL(31)

// What the computing loop of a row reads, laid out for the assembler: the offsets
// below are those of the macros. The table and the row buffer are given by their
// addresses less the first pass's skip.
template <long N>
struct RowSetUp {
    uintptr_t table;             // the field table, 4 bytes back
    const short* palette;
    uintptr_t row;               // the row buffer, 4 entries back
    struct Source {
        long py;
        long column;             // 255 − px: the table column of pixel x is column + x
        long* rowOffset;         // the source's rowOffset
    } drawn[N];
};
static_assert(offsetof(RowSetUp<4>, palette) == 4 && offsetof(RowSetUp<4>, row) == 8);
static_assert(offsetof(RowSetUp<4>, drawn[1].py) == 24 && offsetof(RowSetUp<4>, drawn[0].column) == 16 &&
              offsetof(RowSetUp<4>, drawn[0].rowOffset) == 20);

// The table row of drawn source i for row y into %[t]: rowOffset = min(|py − y|, 255)
// × 512 + 255 − px, stored in the source, plus the table. While the set-up is read,
// %[palette] holds its address, %[row] the row y and %[next] the table. The clamp,
// which the demo's sources never need, is a branch out to CLAMP(i, t) and back.
#define DRAWN_ROW(i, t)                                  \
    "ldr %[" #t "], [%[palette], #(12 + 12 * " #i ")]\n\t" \
    "subs %[" #t "], %[" #t "], %[row]\n\t"                \
    "asrs %[sum], %[" #t "], #31\n\t"                      \
    "eors %[" #t "], %[sum]\n\t"                           \
    "subs %[" #t "], %[" #t "], %[sum]\n\t"                \
    "cmp %[" #t "], #255\n\t"                              \
    "bhi 5" #i "f\n"                                        \
    "4" #i ":\n\t"                                         \
    "lsls %[" #t "], %[" #t "], #9\n\t"                    \
    "ldr %[sum], [%[palette], #(16 + 12 * " #i ")]\n\t"    \
    "adds %[" #t "], %[" #t "], %[sum]\n\t"                \
    "ldr %[sum], [%[palette], #(20 + 12 * " #i ")]\n\t"    \
    "str %[" #t "], [%[sum]]\n\t"                          \
    "adds %[" #t "], %[" #t "], %[next]\n\t"
#define CLAMP(i, t)                 \
    "5" #i ":\n\t"                  \
    "movs %[" #t "], #255\n\t"      \
    "b 4" #i "b\n\t"

#define READ_SET_UP_START "ldr %[next], [%[palette], #0]\n\t"
// The last of the set-up, then into the first pass at pixel 4. The clamps of the drawn
// sources (CLAMPS) sit between, where nothing falls through to them.
#define READ_SET_UP_END(CLAMPS)            \
    "ldr %[row], [%[palette], #8]\n\t"     \
    "ldr %[palette], [%[palette], #4]\n\t" \
    "b 3f\n\t"                             \
    CLAMPS                                 \
    "1:\n\t"

// The field sum of three table rows at column j: it builds up in %[sum] while
// %[next] takes each further byte.
#define SUM_OF_THREE(j)                  \
    "ldrb %[sum], [%[t0], #" #j "]\n\t"  \
    "ldrb %[next], [%[t1], #" #j "]\n\t" \
    "adds %[sum], %[sum], %[next]\n\t"   \
    "ldrb %[next], [%[t2], #" #j "]\n\t" \
    "adds %[sum], %[sum], %[next]\n\t"

// The palette entry at the even byte offset %[sum] goes to row[j].
#define STORE_ENTRY(j)                      \
    "ldrh %[sum], [%[palette], %[sum]]\n\t" \
    "strh %[sum], [%[row], #(2 * " #j ")]\n\t"

// Two sources: palette[t0 + t1] is the entry at byte offset 2 × (t0 + t1), ADDS and
// LSLS. Three and four: palette[sum >> 1] is the entry at byte offset sum with bit 0
// cleared; for three one BICS with a register holding 1, for four, where all eight low
// registers hold pointers and the sum, LSRS and LSLS shift the bit out and back.
#define TWO_SOURCE_PIXEL(j)                  \
    "ldrb %[sum], [%[t0], #" #j "]\n\t"      \
    "ldrb %[next], [%[t1], #" #j "]\n\t"     \
    "adds %[sum], %[sum], %[next]\n\t"       \
    "lsls %[sum], %[sum], #1\n\t"            \
    STORE_ENTRY(j)
#define THREE_SOURCE_PIXEL(j) SUM_OF_THREE(j) "bics %[sum], %[one]\n\t" STORE_ENTRY(j)
#define FOUR_SOURCE_PIXEL(j)             \
    SUM_OF_THREE(j)                      \
    "ldrb %[next], [%[t3], #" #j "]\n\t" \
    "adds %[sum], %[sum], %[next]\n\t"   \
    "lsrs %[sum], %[sum], #1\n\t"        \
    "lsls %[sum], %[sum], #1\n\t"        \
    STORE_ENTRY(j)

// Ends a pass: the row pointer moves on by 32 entries and the loop goes round until it
// reaches the end. A pass is longer than a conditional branch reaches, so the way back
// is an unconditional branch.
#define NEXT_PASS                   \
    "adds %[row], %[row], #64\n\t"  \
    "cmp %[row], %[end]\n\t"        \
    "beq 2f\n\t"                    \
    "b 1b\n"                        \
    "2:\n\t"

// The drawn sources' rowOffset and the row's colours into the row buffer.
[[gnu::always_inline]] inline void computeRow(const RowSetUp<2>& setUp, long y, const short* end) {
    const unsigned char *t0, *t1;
    const short *palette, *row;
    unsigned long sum, next;
    asm volatile(
        ".syntax unified\n\t"
        READ_SET_UP_START
        DRAWN_ROW(0, t0)
        DRAWN_ROW(1, t1)
        READ_SET_UP_END(CLAMP(0, t0) CLAMP(1, t1))
        PASS_OF_32(TWO_SOURCE_PIXEL)
        "adds %[t0], %[t0], #32\n\t"
        "adds %[t1], %[t1], #32\n\t"
        NEXT_PASS
        ".syntax divided"
        : [t0] "=&l"(t0), [t1] "=&l"(t1), [sum] "=&l"(sum), [next] "=&l"(next), [palette] "=l"(palette),
          [row] "=l"(row)
        : "[palette]"(&setUp), "[row]"(y), [end] "h"(end)
        : "cc", "memory");
}

[[gnu::always_inline]] inline void computeRow(const RowSetUp<3>& setUp, long y, const short* end) {
    const unsigned char *t0, *t1, *t2;
    const short *palette, *row;
    unsigned long sum, next;
    asm volatile(
        ".syntax unified\n\t"
        READ_SET_UP_START
        DRAWN_ROW(0, t0)
        DRAWN_ROW(1, t1)
        DRAWN_ROW(2, t2)
        READ_SET_UP_END(CLAMP(0, t0) CLAMP(1, t1) CLAMP(2, t2))
        PASS_OF_32(THREE_SOURCE_PIXEL)
        "adds %[t0], %[t0], #32\n\t"
        "adds %[t1], %[t1], #32\n\t"
        "adds %[t2], %[t2], #32\n\t"
        NEXT_PASS
        ".syntax divided"
        : [t0] "=&l"(t0), [t1] "=&l"(t1), [t2] "=&l"(t2), [sum] "=&l"(sum), [next] "=&l"(next),
          [palette] "=l"(palette), [row] "=l"(row)
        : "[palette]"(&setUp), "[row]"(y), [one] "l"(1ul), [end] "h"(end)
        : "cc", "memory");
}

[[gnu::always_inline]] inline void computeRow(const RowSetUp<4>& setUp, long y, const short* end) {
    const unsigned char *t0, *t1, *t2, *t3;
    const short *palette, *row;
    unsigned long sum, next;
    asm volatile(
        ".syntax unified\n\t"
        READ_SET_UP_START
        DRAWN_ROW(0, t0)
        DRAWN_ROW(1, t1)
        DRAWN_ROW(2, t2)
        DRAWN_ROW(3, t3)
        READ_SET_UP_END(CLAMP(0, t0) CLAMP(1, t1) CLAMP(2, t2) CLAMP(3, t3))
        PASS_OF_32(FOUR_SOURCE_PIXEL)
        "adds %[t0], %[t0], #32\n\t"
        "adds %[t1], %[t1], #32\n\t"
        "adds %[t2], %[t2], #32\n\t"
        "adds %[t3], %[t3], #32\n\t"
        NEXT_PASS
        ".syntax divided"
        : [t0] "=&l"(t0), [t1] "=&l"(t1), [t2] "=&l"(t2), [t3] "=&l"(t3), [sum] "=&l"(sum), [next] "=&l"(next),
          [palette] "=l"(palette), [row] "=l"(row)
        : "[palette]"(&setUp), "[row]"(y), [end] "h"(end)
        : "cc", "memory");
}

// The stream runs ten blocks of 22 pixels, each block's offsets within the immediate
// offsets of LDRH (0 … 62 bytes).
#define BLOCK_OF_22(PIXEL)                                                                                \
    PIXEL(0) PIXEL(1) PIXEL(2) PIXEL(3) PIXEL(4) PIXEL(5) PIXEL(6) PIXEL(7) PIXEL(8) PIXEL(9) PIXEL(10) \
    PIXEL(11) PIXEL(12) PIXEL(13) PIXEL(14) PIXEL(15) PIXEL(16) PIXEL(17) PIXEL(18) PIXEL(19) PIXEL(20)  \
    PIXEL(21)
static_assert(LCDWIDTH == 10 * 22);

// The store sequences of display/lcd_bus.hpp, spelt out for the stream: the port-0
// set and clear registers (CD) at %[set] and %[clr], the port-1 ones (WR) 4 bytes on.
static_assert(up_nivra::up_hardware::LCD_WR_SET.address == up_nivra::up_hardware::LCD_CD_SET.address + 4 &&
              up_nivra::up_hardware::LCD_WR_CLR.address == up_nivra::up_hardware::LCD_CD_CLR.address + 4);
// A write pulse with one no-op while WR is low.
#define WRITE_PULSE                 \
    "str %[wr], [%[clr], #4]\n\t"   \
    "nop\n\t"                       \
    "str %[wr], [%[set], #4]\n\t"
// lcdWriteIndex(r): CD low, r << 3 on the bus, the pulse.
#define WRITE_INDEX(r)                         \
    "str %[cd], [%[clr], #0]\n\t"              \
    "movs %[colour], %[" #r "]\n\t"            \
    "lsls %[colour], %[colour], #3\n\t"        \
    "str %[colour], [%[bus]]\n\t"              \
    WRITE_PULSE
// lcdWriteData with the bus value (the data << 3) in %[colour]: CD high, the value, the
// pulse.
#define WRITE_DATA                    \
    "str %[cd], [%[set], #0]\n\t"     \
    "str %[colour], [%[bus]]\n\t"     \
    WRITE_PULSE

// lcdPixel with row[j]: bus value, WR low, WR high. The load of row[j + 1] sits inside
// the write pulse; the last pixel of a block leaves it to the next block.
#define STREAM_PIXEL(j)                               \
    "lsls %[colour], %[colour], #3\n\t"               \
    "str %[colour], [%[bus]]\n\t"                     \
    "str %[wr], [%[clr], #4]\n\t"                     \
    ".if " #j " < 21\n\t"                             \
    "ldrh %[colour], [%[row], #(2 * " #j " + 2)]\n\t" \
    ".endif\n\t"                                      \
    "str %[wr], [%[set], #4]\n\t"
#define STREAM_BLOCK                    \
    "ldrh %[colour], [%[row], #0]\n\t"  \
    BLOCK_OF_22(STREAM_PIXEL)           \
    "adds %[row], %[row], #44\n\t"

// The row at the GRAM address (0, y): lcdSetAddress(0, y), lcdBeginPixels, then lcdPixel
// for each entry. One routine for every scene, so that the 220 pixels can be spelt out
// in full, with no loop to go round.
[[gnu::section(".data.field_rows"), gnu::noinline]] void streamRow(const short* row, long y) {
    using namespace up_nivra::up_hardware;
    unsigned long colour;
    asm volatile(
        ".syntax unified\n\t"
        WRITE_INDEX(gramX)
        "movs %[colour], #0\n\t"
        WRITE_DATA
        WRITE_INDEX(gramY)
        "lsls %[colour], %[y], #3\n\t"
        WRITE_DATA
        WRITE_INDEX(gramData)
        "str %[cd], [%[set], #0]\n\t"
        STREAM_BLOCK STREAM_BLOCK STREAM_BLOCK STREAM_BLOCK STREAM_BLOCK
        STREAM_BLOCK STREAM_BLOCK STREAM_BLOCK STREAM_BLOCK STREAM_BLOCK
        ".syntax divided"
        : [row] "+l"(row), [colour] "=&l"(colour)
        : [y] "l"(y), [bus] "l"(LCD_MPIN.address), [set] "l"(LCD_CD_SET.address), [clr] "l"(LCD_CD_CLR.address),
          [cd] "l"(LCD_CD_BIT), [wr] "l"(LCD_WR_BIT), [gramX] "i"(LCD_GRAM_X), [gramY] "i"(LCD_GRAM_Y),
          [gramData] "i"(LCD_GRAM_DATA)
        : "memory");
}
// clang-format on

// Source i; drawField has checked every entry for null.
inline uc_Vimble& sourceAt(const uc_Array<uc_Vimble, true>& sources, long i) {
    return *reinterpret_cast<uc_Vimble*>(up_core::up_lang::RAM_BASE + sources.data[i]);
}

// The rows of a frame that sums the first N sources. The sources not drawn (none when
// N is 4) only get their rowOffset.
template <long N>
inline void drawRows(const uc_FieldFrame& frame) {
    const uc_Array<uc_Vimble, true>& sources = *frame.sources;
    RowSetUp<N> setUp;
    setUp.table = reinterpret_cast<uintptr_t>(frame.table) - kFirstPassSkip;
    setUp.palette = frame.palette;
    setUp.row = reinterpret_cast<uintptr_t>(frame.row) - kFirstPassSkip * sizeof(short);
    for (long i = 0; i < N; ++i) {
        uc_Vimble& v = sourceAt(sources, i);
        setUp.drawn[i] = {v.py, 255 - v.px, &v.rowOffset};
    }
    const short* const end = frame.row + LCDWIDTH;
    for (long y = 0; y < LCDHEIGHT; ++y) {
        for (long i = N; i < frame.sourceCount; ++i) {
            uc_Vimble& v = sourceAt(sources, i);
            v.rowOffset = fieldRowOffset(v, y);
        }
        computeRow(setUp, y, end);
        streamRow(frame.row, y);
    }
}

} // namespace

[[gnu::section(".data.field_rows")]] void drawFieldRows(const uc_FieldFrame& frame) {
    // clang-format off
    switch (frame.drawn) {
    case 2: drawRows<2>(frame); break;
    case 3: drawRows<3>(frame); break;
    default: drawRows<4>(frame); break;
    }
    // clang-format on
}
