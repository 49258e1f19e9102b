// The stream of a row of indices. It runs from RAM, where the start-up copies it with
// the initialised data, so its fetches pay no flash wait states. In assembler because
// it needs all eight low registers: the row, the palette, the bus and the two strobe
// registers' addresses, the strobe bit, the index and the colour. The palette's
// entries are bus values already, so a pixel is an index load, a shift, a palette
// load and the three stores of display/lcd_bus.hpp's lcdPixel.
#include "display/tile_stream.hpp"

#include "display/lcd_bus.hpp"
#include "display/ram_code.hpp"

RAM_CODE_SECTION("tile_stream");

namespace up_nivra::up_mode {

using namespace up_hardware;

static_assert(LCDWIDTH == 20 * 11);

// clang-format off
// Pixel j of a block: its index is in %[index]; the next one's load sits inside the
// write pulse.
#define PIXEL(j)                                    \
    "lsls %[index], %[index], #2\n\t"               \
    "ldr %[colour], [%[palette], %[index]]\n\t"     \
    "str %[colour], [%[bus]]\n\t"                   \
    "str %[wr], [%[clr]]\n\t"                       \
    "ldrb %[index], [%[row], #(" #j " + 1)]\n\t"    \
    "str %[wr], [%[set]]\n\t"
// Blocks of 11 pixels: the loop's overhead, 4 cycles a block, against the RAM that
// longer blocks take.
#define BLOCK_OF_11 PIXEL(0) PIXEL(1) PIXEL(2) PIXEL(3) PIXEL(4) PIXEL(5) PIXEL(6) PIXEL(7) PIXEL(8) PIXEL(9) PIXEL(10)

RAM_CODE("tile_stream") void streamIndices(const uint8_t* row, const uint32_t* busPalette) {
    unsigned long colour, index;
    const uint8_t* const end = row + LCDWIDTH;
    asm volatile(
        ".syntax unified\n\t"
        "ldrb %[index], [%[row], #0]\n"
        "1:\n\t"
        BLOCK_OF_11
        "adds %[row], %[row], #11\n\t"
        "cmp %[row], %[end]\n\t"
        "bne 1b\n\t"
        ".syntax divided"
        : [row] "+l"(row), [colour] "=&l"(colour), [index] "=&l"(index)
        : [end] "h"(end), [palette] "l"(busPalette), [bus] "l"(LCD_MPIN.address),
          [set] "l"(LCD_WR_SET.address), [clr] "l"(LCD_WR_CLR.address), [wr] "l"(LCD_WR_BIT)
        : "cc", "memory");
}
// clang-format on

} // namespace up_nivra::up_mode
