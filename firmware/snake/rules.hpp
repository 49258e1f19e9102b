#pragma once
// The snake's rules on the grid, apart from the drawing: where a step goes and
// where food is put. `covered` holds 1 for every cell the snake covers.
namespace rules {

// The cell that a step from cell `from` in the direction (dx, dy) enters, or
// -1 when the step crashes: it leaves the field, or enters a covered cell.
// The tail's cell is free for the step when the tail leaves it in that step.
long stepTo(const signed char* covered, long from, long dx, long dy, long tail, bool tailLeaves);

// A number from min to max - 1, as the shared generator draws one.
using Draw = long (*)(long min, long max);

// Where food goes while the snake covers `length` cells and has `growth` more
// to grow: one free cell, each as likely as any other, or -1 when the grown
// snake would leave no cell free.
long foodCell(const signed char* covered, long length, long growth, Draw draw);

} // namespace rules
