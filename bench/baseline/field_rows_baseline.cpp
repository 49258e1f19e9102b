// The benchmark's baseline: the renderer's row loop written the straightforward way, with
// plain indexing, run from flash. It replaces demo/field_rows.cpp in the baseline image;
// the rest of that image is the demo's own objects.

#include "demo/field_rows.hpp"
#include "display/lcd_bus.hpp"

namespace {

using up_nivra::up_hardware::LCDHEIGHT;
using up_nivra::up_hardware::LCDWIDTH;

// Two bytes add up to at most 255 + 255 = 510, so the sum indexes the palette unshifted and the
// palette needs at least 511 entries.
void twoSourceRow(const unsigned char* t0, const unsigned char* t1, const short* palette, short* row) {
    for (long x = 0; x < LCDWIDTH; ++x) row[x] = palette[t0[x] + t1[x]];
}

// Halving keeps three sources inside the same palette: 3 × 255 = 765 gives index 382.
void threeSourceRow(const unsigned char* t0, const unsigned char* t1, const unsigned char* t2,
                    const short* palette, short* row) {
    for (long x = 0; x < LCDWIDTH; ++x) row[x] = palette[(t0[x] + t1[x] + t2[x]) >> 1];
}

// Four sources reach 1020, which halves to 510, the same top index as two unshifted sources.
void fourSourceRow(const unsigned char* t0, const unsigned char* t1, const unsigned char* t2,
                   const unsigned char* t3, const short* palette, short* row) {
    for (long x = 0; x < LCDWIDTH; ++x) row[x] = palette[(t0[x] + t1[x] + t2[x] + t3[x]) >> 1];
}

void streamRow(const short* row, long y) {
    using namespace up_nivra::up_hardware;
    // The address is set once per row; the pixels that follow carry no position, so they must go
    // out left to right without a gap.
    lcdSetAddress(0, y);
    lcdBeginPixels();
    for (long x = 0; x < LCDWIDTH; ++x) lcdPixel(row[x]);
}

} // namespace

void drawFieldRows(const uc_FieldFrame& frame) {
    const uc_Array<uc_Vimble, true>& sources = *frame.sources;
    const unsigned char* table = frame.table;
    for (long y = 0; y < LCDHEIGHT; ++y) {
        // The offsets depend on y and are kept in the sources themselves, so they must be renewed
        // for this row before the pointers below are formed from them.
        for (long i = 0; i < frame.sourceCount; ++i) {
            uc_Vimble* v = sources.get(i);
            v->rowOffset = fieldRowOffset(*v, y);
        }
        const unsigned char* t0 = table + sources.get(0)->rowOffset;
        const unsigned char* t1 = table + sources.get(1)->rowOffset;
        switch (frame.drawn) {
        case 2:
            twoSourceRow(t0, t1, frame.palette, frame.row);
            break;
        case 3:
            threeSourceRow(t0, t1, table + sources.get(2)->rowOffset, frame.palette, frame.row);
            break;
        // Any count other than 2 or 3 lands here and reads sources 0 to 3.
        default:
            fourSourceRow(t0, t1, table + sources.get(2)->rowOffset, table + sources.get(3)->rowOffset,
                          frame.palette, frame.row);
            break;
        }
        streamRow(frame.row, y);
    }
}
