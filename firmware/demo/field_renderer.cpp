// The field renderer: each row of the screen is computed into `line` from the field
// table and one palette, then streamed to the LCD before the next row is computed.

#include "demo/field_table.hpp"
#include "demo/main_state.hpp"
#include "display/lcd_bus.hpp"

namespace {

using up_nivra::up_hardware::LCDHEIGHT;
using up_nivra::up_hardware::LCDWIDTH;

constexpr long kFarthestRow = 255;

// The table offset of a source's row of contributions to screen row y; adding the
// column x gives the contribution to pixel (x, y).
long rowOffsetOf(const uc_Vimble& v, long y) {
    long dy = v.py - y;
    if (dy > kFarthestRow) dy = kFarthestRow;
    if (dy < -kFarthestRow) dy = -kFarthestRow;
    if (dy < 0) dy = -dy;
    return dy * uc_vimble::columns + 255 - v.px;
}

// One row for two, three and four sources: the field sum picks the palette entry.
void twoSourceRow(const unsigned char* t0, const unsigned char* t1, const short* palette, short* row) {
    for (long x = 0; x < LCDWIDTH; ++x) row[x] = palette[t0[x] + t1[x]];
}

void threeSourceRow(const unsigned char* t0, const unsigned char* t1, const unsigned char* t2,
                    const short* palette, short* row) {
    for (long x = 0; x < LCDWIDTH; ++x) row[x] = palette[(t0[x] + t1[x] + t2[x]) >> 1];
}

void fourSourceRow(const unsigned char* t0, const unsigned char* t1, const unsigned char* t2,
                   const unsigned char* t3, const short* palette, short* row) {
    for (long x = 0; x < LCDWIDTH; ++x) row[x] = palette[(t0[x] + t1[x] + t2[x] + t3[x]) >> 1];
}

// The row at the GRAM address (0, y): three GPIO stores per pixel.
void streamRow(const short* row, long y) {
    using namespace up_nivra::up_hardware;
    lcdSetAddress(0, y);
    lcdBeginPixels();
    for (long x = 0; x < LCDWIDTH; ++x) lcdPixel(row[x]);
}

}  // namespace

void uc_Main::drawField() {
    const long drawn = scene % 3 + 2;
    const bool firstPair = scene < 3;
    const short* palette512 = up_core::up_lang::nullCheck(firstPair ? palette512A : palette512B)->data;
    const short* palette384 = up_core::up_lang::nullCheck(firstPair ? palette384A : palette384B)->data;
    short* row = up_core::up_lang::nullCheck(line)->data;
    uc_Array<uc_Vimble, true>& sources = *up_core::up_lang::nullCheck(vimbles);
    const unsigned char* table = uc_vimble::bin();

    for (long y = 0; y < LCDHEIGHT; ++y) {
        for (long i = 0; i < vimbleCount; ++i) {
            uc_Vimble* v = up_core::up_lang::nullCheck(sources.get(i));
            v->rowOffset = rowOffsetOf(*v, y);
        }
        const unsigned char* t0 = table + sources.get(0)->rowOffset;
        const unsigned char* t1 = table + sources.get(1)->rowOffset;
        switch (drawn) {
        case 2:
            twoSourceRow(t0, t1, palette512, row);
            break;
        case 3:
            threeSourceRow(t0, t1, table + sources.get(2)->rowOffset, palette384, row);
            break;
        default:
            fourSourceRow(t0, t1, table + sources.get(2)->rowOffset, table + sources.get(3)->rowOffset, palette512,
                          row);
            break;
        }
        streamRow(row, y);
    }
}
