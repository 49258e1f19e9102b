/*
 * Works on cell numbers and a caller's `covered` array without changing it: a step is checked as
 * column and row, food by counting through free cells.
 */
#include "snake/rules.hpp"

#include "snake/grid.hpp"

namespace rules {

long stepTo(const signed char* covered, long from, long dx, long dy, long tail, bool tailLeaves) {
    const long column = board::columnOf(from) + dx;
    const long row = board::rowOf(from) + dy;
    if (column < 0 || column >= board::columns || row < 0 || row >= board::rows) return -1;
    const long to = board::cellAt(column, row);
    if (covered[to] != 0 && !(tailLeaves && to == tail)) return -1;
    return to;
}

long foodCell(const signed char* covered, long length, long growth, Draw draw) {
    if (length + growth >= board::cells) return -1;
    // `length` must equal the number of covered cells; a pick of 2 then lands on the third free
    // one.
    long pick = draw(0, board::cells - length);
    for (long cell = 0; cell < board::cells; ++cell) {
        if (covered[cell] != 0) continue;
        if (pick-- == 0) return cell;
    }
    return -1;
}

} // namespace rules
