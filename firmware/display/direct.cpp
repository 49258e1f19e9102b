#include "display/direct.hpp"

#include "display/clipping.hpp"
#include "display/lcd_bus.hpp"
#include "display/tic80_font.hpp"
#include "runtime/type_ids.hpp"

namespace type_id = up_core::up_lang::type_id;

namespace up_nivra::up_mode {

using namespace up_hardware;

uc_Direct::uc_Direct() {
    font = up_font::uc_TIC80::font();
    textWrap = LCDWIDTH;
}

bool uc_Direct::__instanceof__(unsigned long id) {
    return id == type_id::Direct || id == type_id::ScreenMode;
}

long uc_Direct::width() { return LCDWIDTH; }

long uc_Direct::height() { return LCDHEIGHT; }

// A negative coordinate compares as a large unsigned one and is rejected too.
void uc_Direct::setPixel(unsigned long x, unsigned long y, long colour) {
    if (x >= LCDWIDTH || y >= LCDHEIGHT) {
        return;
    }
    lcdSetAddress(x, y);
    lcdBeginPixels();
    lcdPixel(colour);
    lcdParkAddress();
}

// One address set-up, then the same colour pulsed out for the visible width.
void uc_Direct::drawHLine(long x, long y, long w, long colour) {
    if (y < 0 || y >= LCDHEIGHT) {
        return;
    }
    const Run run = visibleRun(x, w, LCDWIDTH);
    if (run.length == 0) {
        return;
    }
    lcdSetAddress(run.first, y);
    lcdBeginPixels();
    lcdRepeatPixel(colour, run.length);
    lcdParkAddress();
}

// The GRAM address advances along x, so every pixel of a column needs an
// address of its own.
void uc_Direct::drawVLine(long x, long y, long h, long colour) {
    if (x < 0 || x >= LCDWIDTH) {
        return;
    }
    const Run run = visibleRun(y, h, LCDHEIGHT);
    if (run.length == 0) {
        return;
    }
    for (long row = run.first; row < run.first + run.length; ++row) {
        lcdSetAddress(x, row);
        lcdBeginPixels();
        lcdPixel(colour);
    }
    lcdParkAddress();
}

void uc_Direct::clear(long colour) {
    lcdBeginPixels();
    lcdRepeatPixel(colour, LCDWIDTH * LCDHEIGHT);
}

} // namespace up_nivra::up_mode
