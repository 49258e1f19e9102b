#pragma once

// The row loop of the field renderer: for each screen row, every source's table offset,
// the row of colours computed into the row buffer, and the row streamed to the LCD.

#include "demo/field_table.hpp"
#include "demo/vimble.hpp"
#include "runtime/array.hpp"

// What one frame is drawn from, gathered by the renderer after the scene is settled.
struct uc_FieldFrame {
    const unsigned char* table;         // the field table, uc_vimble::bin()
    const short* palette;               // the 512- or 384-entry palette of the scene
    short* row;                         // the 220-entry row buffer
    uc_Array<uc_Vimble, true>* sources; // every entry checked for null
    long sourceCount;                   // every source gets its rowOffset
    long drawn;                         // 2, 3 or 4: sources 0 … drawn - 1 are summed
};

// Draws rows 0 … 175 of the frame.
void drawFieldRows(const uc_FieldFrame& frame);

// The table offset of a source's row of contributions to screen row y; adding the
// column x gives the contribution to pixel (x, y). The vertical distance is clamped to
// the table's last row: |dy| limited to 255 is dy clamped to −255 … 255, made positive.
inline long fieldRowOffset(const uc_Vimble& v, long y) {
    constexpr long farthestRow = uc_vimble::rows - 1;
    long dy = v.py - y;
    if (dy < 0) dy = -dy;
    if (dy > farthestRow) dy = farthestRow;
    return dy * uc_vimble::columns + 255 - v.px;
}
