/*
 * Turns index and data strobes into register values, a moving address and pixels in GRAM.
 * writePixel handles the plain case inline and leaves the rest to writeAnyPixel, whose nextRow is
 * the way to a new row and, at the end of a sweep, to endSweep. The rowWrites_ counts made by
 * store decide there whether the sweep was a frame.
 */
#include "lcd/lcd_controller.hpp"

#include "lcd/lcd_trace.hpp"

#include <algorithm>

namespace emu {

LcdController::LcdController(const Clock& clock) : clock_(clock), gram_(kWidth * kHeight, 0) {
    resetRegisters();
}

void LcdController::resetRegisters() {
    registers_.fill(0);
    registers_[kWindowYEnd] = kHeight - 1;
    registers_[kWindowXEnd] = kWidth - 1;
    index_ = 0;
    x_ = y_ = 0;
    rowWrites_.fill(0);
}

void LcdController::setReset(bool held) {
    if (held == held_) return;
    held_ = held;
    if (held) resetRegisters();
    if (trace_) trace_->reset(clock_.cycles(), held);
}

void LcdController::writeIndex(uint16_t index) {
    if (held_) return;
    if (trace_) trace_->indexWrite();
    index_ = index;
}

void LcdController::writeRegister(uint16_t value) {
    if (trace_) trace_->registerWrite(clock_.cycles(), index_, value);
    if (index_ >= registers_.size()) return;
    registers_[index_] = value;
    if (index_ == kAddressX)
        x_ = value & 0xFF;
    else if (index_ == kAddressY)
        y_ = value & 0xFF;
}

void LcdController::writeAnyPixel(uint16_t colour) {
    const unsigned x = x_, y = y_;
    // The address can lie off the panel, since x_ and y_ run to 255; such a pixel is dropped but
    // still advances the address.
    if (x < kWidth && y < kHeight) store(x, y, colour);
    if (x != registers_[kWindowXEnd])
        x_ = (x + 1) & 0xFF;
    else
        nextRow();
    if (trace_) trace_->pixel(clock_.cycles(), x, y, colour);
}

void LcdController::nextRow() {
    // Must be read before the address moves, as a small window can also wrap to (0, 0).
    const bool last = x_ == kWidth - 1 && y_ == kHeight - 1;
    x_ = registers_[kWindowXStart] & 0xFF;
    y_ = y_ == registers_[kWindowYEnd] ? registers_[kWindowYStart] & 0xFF : (y_ + 1) & 0xFF;
    if (last && x_ == 0 && y_ == 0) endSweep();
}

void LcdController::endSweep() {
    if (std::all_of(rowWrites_.begin(), rowWrites_.end(), [](uint32_t n) { return n >= kWidth; })) {
        ++frames_;
        if (keepFrameEnds_) frameEnds_.push_back(clock_.cycles());
    }
    rowWrites_.fill(0);
}

} // namespace emu
