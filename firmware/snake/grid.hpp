#pragma once
// The snake's field as a grid of cells, numbered row by row from the top left.
namespace board {

constexpr long columns = 27;
constexpr long rows = 20;
constexpr long cells = columns * rows;

inline long cellAt(long column, long row) { return row * columns + column; }
inline long columnOf(long cell) { return cell % columns; }
inline long rowOf(long cell) { return cell / columns; }

} // namespace board
