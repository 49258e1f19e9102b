/*
 * Writes events as text, merging pixels into a run that is held in run_ until something ends it. A
 * count of 0 means that no run is open, so finish can be called at any time.
 */
#include "lcd/lcd_trace.hpp"

#include <cstdio>
#include <string>

namespace emu {

namespace {
std::string hex(unsigned value, int digits) {
    char text[16];
    // The width is a minimum: 0x100 with 2 digits still prints in full.
    std::snprintf(text, sizeof text, "0x%0*x", digits, value);
    return text;
}
} // namespace

void LcdTrace::registerWrite(uint64_t cycle, uint16_t reg, uint16_t value) {
    // The pending run goes out first, which keeps the lines in cycle order.
    finish();
    out_ << cycle << " reg " << hex(reg, 2) << " = " << hex(value, 4) << '\n';
}

void LcdTrace::pixel(uint64_t cycle, unsigned x, unsigned y, uint16_t colour) {
    if (run_.count == 0) {
        run_ = Run{cycle, x, y, 0, colour, colour, true};
    }
    ++run_.count;
    run_.uniform = run_.uniform && colour == run_.first;
    run_.last = colour;
}

void LcdTrace::reset(uint64_t cycle, bool held) {
    finish();
    out_ << cycle << (held ? " reset held\n" : " reset released\n");
}

void LcdTrace::finish() {
    if (run_.count == 0) return;
    out_ << run_.cycle << " pixels (" << run_.x << ',' << run_.y << ") x" << run_.count;
    if (run_.uniform)
        out_ << " colour " << hex(run_.first, 4) << '\n';
    else
        out_ << " first " << hex(run_.first, 4) << " last " << hex(run_.last, 4) << '\n';
    run_.count = 0;
}

} // namespace emu
