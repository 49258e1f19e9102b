// The shape operations of every screen mode, built on the mode's integer
// setPixel, drawHLine and drawVLine. Filled shapes are made of horizontal runs.
#include "display/clipping.hpp"
#include "display/rasterize.hpp"
#include "display/screen_mode.hpp"

namespace up_nivra::up_mode {

namespace {

long floorOf(SFixed v) { return v.toInteger(); }

} // namespace

// Only positions pass through here, since the offset moves a shape without resizing it. It is
// subtracted before the fraction is dropped: x 10.5 with cameraX 0.75 is 9.75, column 9, whereas
// flooring both first would give 10.
void uc_ScreenMode::toScreen(SFixed& x, SFixed& y, bool screenSpace) const {
    if (!screenSpace) {
        x -= cameraX;
        y -= cameraY;
    }
}

void uc_ScreenMode::setPixel(SFixed x, SFixed y, long colour, bool screenSpace) {
    toScreen(x, y, screenSpace);
    // A coordinate left of or above the screen wraps to a huge unsigned value, -1 becoming the
    // largest unsigned long, so the integer overload never receives a negative.
    setPixel(static_cast<unsigned long>(floorOf(x)), static_cast<unsigned long>(floorOf(y)), colour);
}

// An empty default, like the integer drawHLine and drawVLine below: in a mode that overrides none
// of the three, the shapes here draw nothing.
void uc_ScreenMode::setPixel(unsigned long, unsigned long, long) {}

void uc_ScreenMode::drawHLine(SFixed x, SFixed y, SFixed w, long colour, bool screenSpace) {
    toScreen(x, y, screenSpace);
    drawHLine(floorOf(x), floorOf(y), floorOf(w), colour);
}

void uc_ScreenMode::drawHLine(long, long, long, long) {}

void uc_ScreenMode::drawVLine(SFixed x, SFixed y, SFixed h, long colour, bool screenSpace) {
    toScreen(x, y, screenSpace);
    drawVLine(floorOf(x), floorOf(y), floorOf(h), colour);
}

void uc_ScreenMode::drawVLine(long, long, long, long) {}

void uc_ScreenMode::drawRect(SFixed x, SFixed y, SFixed w, SFixed h, long colour, bool screenSpace) {
    toScreen(x, y, screenSpace);
    drawRect(floorOf(x), floorOf(y), floorOf(w), floorOf(h), colour);
}

// The outline of columns x..x+w and rows y..y+h: it encloses
// fillRect(x + 1, y + 1, w - 1, h - 1) exactly.
void uc_ScreenMode::drawRect(long x, long y, long w, long h, long colour) {
    drawHLine(x, y, w, colour);
    drawHLine(x, y + h, w, colour);
    drawVLine(x, y, h, colour);
    // One row longer than the left side, because both horizontal runs stop at column x + w - 1.
    // With x = 0, y = 0, w = 3, h = 2 they cover columns 0 to 2 of rows 0 and 2, so column 3 needs
    // rows 0 to 2 to close both right corners.
    drawVLine(x + w, y, h + 1, colour);
}

void uc_ScreenMode::fillRect(SFixed x, SFixed y, SFixed w, SFixed h, long colour, bool screenSpace) {
    toScreen(x, y, screenSpace);
    // The size is floored apart from the position, so it stays the same while the view scrolls: w
    // 2.5 is 2 columns wherever x lies.
    fillRect(floorOf(x), floorOf(y), floorOf(w), floorOf(h), colour);
}

void uc_ScreenMode::fillRect(long x, long y, long w, long h, long colour) {
    const Run columns = visibleRun(x, w, width());
    const Run rows = visibleRun(y, h, height());
    // Empty rows need no test, as the loop then makes no pass; empty columns would still send a
    // zero-length run for each visible row.
    if (columns.length == 0) {
        return;
    }
    for (long row = rows.first; row < rows.first + rows.length; ++row) {
        drawHLine(columns.first, row, columns.length, colour);
    }
}

void uc_ScreenMode::drawCircle(SFixed x, SFixed y, SFixed r, long colour, bool screenSpace) {
    toScreen(x, y, screenSpace);
    drawCircle(floorOf(x), floorOf(y), floorOf(r), colour);
}

void uc_ScreenMode::drawCircle(long x, long y, long r, long colour) {
    // Unlike in drawLine, no screen size goes in, so points beyond the right and bottom edges can
    // reach setPixel.
    walkCircle(x, y, r, [this, colour](long px, long py) {
        setPixel(static_cast<unsigned long>(px), static_cast<unsigned long>(py), colour);
    });
}

void uc_ScreenMode::fillCircle(SFixed x, SFixed y, SFixed r, long colour, bool screenSpace) {
    toScreen(x, y, screenSpace);
    fillCircle(floorOf(x), floorOf(y), floorOf(r), colour);
}

void uc_ScreenMode::fillCircle(long x, long y, long r, long colour) {
    walkDisc(x, y, r, [this, colour](long rx, long ry, long length) { drawHLine(rx, ry, length, colour); });
}

void uc_ScreenMode::drawLine(SFixed x0, SFixed y0, SFixed x1, SFixed y1, long colour, bool screenSpace) {
    toScreen(x0, y0, screenSpace);
    toScreen(x1, y1, screenSpace);
    drawLine(floorOf(x0), floorOf(y0), floorOf(x1), floorOf(y1), colour);
}

void uc_ScreenMode::drawLine(long x0, long y0, long x1, long y1, long colour) {
    Line line{x0, y0, x1, y1};
    if (!clipLine(line, width(), height())) {
        return;
    }
    // Walks the line as clipLine left it, not the original arguments.
    walkLine(
        line,
        [this, colour](long px, long py) {
            setPixel(static_cast<unsigned long>(px), static_cast<unsigned long>(py), colour);
        },
        [this, colour](long rx, long ry, long length) { drawHLine(rx, ry, length, colour); },
        [this, colour](long rx, long ry, long length) { drawVLine(rx, ry, length, colour); });
}

// The colour is a signed byte, widened with its sign.
void uc_ScreenMode::fillTriangle(long x0, long y0, long x1, long y1, long x2, long y2, signed char colour) {
    const long wide = colour;
    walkTriangle(x0, y0, x1, y1, x2, y2, width(), height(),
                 [this, wide](long rx, long ry, long length) { drawHLine(rx, ry, length, wide); });
}

} // namespace up_nivra::up_mode
