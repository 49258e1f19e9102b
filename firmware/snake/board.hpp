#pragma once
// The snake's field on the screen: a grid of square cells under a bar with the
// score, and the colours of everything drawn on it.
#include <cstdint>

#include "display/direct.hpp"
#include "runtime/string.hpp"

namespace board {

constexpr long cellPixels = 8;
constexpr long columns = 27;
constexpr long rows = 20;
constexpr long cells = columns * rows;
// The top-left pixel of cell (0, 0); the field's frame lies one pixel outside.
constexpr long left = 2;
constexpr long top = 14;
// The score bar above the field.
constexpr long barHeight = 12;

// RGB565.
constexpr long background = 0x0841;
constexpr long frame = 0x7BEF;
constexpr long bar = 0x0000;
constexpr long text = 0xFFFF;
constexpr long body = 0x07E0;
constexpr long head = 0xFFE0;
constexpr long food = 0xF800;
constexpr long highlight = 0xFD20;

inline long cellAt(long column, long row) { return row * columns + column; }
inline long columnOf(long cell) { return cell % columns; }
inline long rowOf(long cell) { return cell / columns; }

// A cell filled with `colour`, a pixel short of the next cell on each side.
void fillCell(up_nivra::up_mode::uc_Direct& screen, long cell, long colour);
// The food: a disc in the cell.
void drawFood(up_nivra::up_mode::uc_Direct& screen, long cell);
// The screen below the score bar cleared, and the empty field in its frame;
// the bar is the caller's to draw.
void drawField(up_nivra::up_mode::uc_Direct& screen);
// `text` centred across the screen with its top at row y.
void printCentred(up_nivra::up_mode::uc_Direct& screen, up_core::up_lang::uc_String* text, long y,
                  long colour);

} // namespace board
