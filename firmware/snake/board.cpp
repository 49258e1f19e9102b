/*
 * Paints the snake's field, turning cell numbers into pixel positions from left and top.
 */
#include "snake/board.hpp"

#include "display/image_draw.hpp"
#include "snake_assets.hpp"

namespace board {

using up_core::up_lang::uc_String;
using up_nivra::up_mode::uc_Direct;

// Fills 7 by 7 of the cell's 8 by 8 pixels, leaving a gap line to the right and below.
void fillCell(uc_Direct& screen, long cell, long colour) {
    screen.fillRect(left + columnOf(cell) * cellPixels, top + rowOf(cell) * cellPixels, cellPixels - 1,
                    cellPixels - 1, colour);
}

void drawFood(uc_Direct& screen, long cell) {
    fillCell(screen, cell, background);
    up_nivra::up_image::drawImage(up_assets::apple, left + columnOf(cell) * cellPixels,
                                  top + rowOf(cell) * cellPixels);
}

void drawField(uc_Direct& screen) {
    screen.fillRect(0, barHeight, screen.width(), screen.height() - barHeight, 0);
    screen.drawRect(left - 1, top - 1, columns * cellPixels, rows * cellPixels, frame);
    // The fill is 27 * 8 - 1 = 215 by 159 pixels, as the last cells need no gap.
    screen.fillRect(left, top, columns * cellPixels - 1, rows * cellPixels - 1, background);
}

void printCentred(uc_Direct& screen, uc_String* s, long y, long colour) {
    screen.setTextPosition(SFixed((screen.width() - screen.textWidth(s)) / 2), SFixed(y));
    screen.setTextColor(colour);
    screen.print(s);
}

} // namespace board
