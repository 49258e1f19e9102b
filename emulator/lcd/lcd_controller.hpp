#pragma once
#include "devices/clock.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace emu {

class LcdTrace;

// The LCD controller as the bus sees it: an index register, 16-bit data
// registers and a 220 x 176 RGB565 graphics memory (GRAM) that the panel
// shows.
//
// Registers: 0x20 and 0x21 set the GRAM address (y, x); 0x22 is the GRAM
// data port: every data word written while it is selected is one pixel;
// 0x36..0x39 are the window (y end, y start, x end, x start), full screen at
// reset. Every other register is stored. After each pixel the address moves
// to x + 1; after the window's x end it continues at its x start on the next
// row, and after the window's last row at its first. The address always
// advances x first and upwards; the entry mode register 0x03 is stored only.
//
// Frames: a frame ends with the pixel written at (219, 175) that wraps the
// address to (0, 0), provided every row has received at least a row's worth
// of pixels since the previous such wrap. The cycle of that pixel is
// recorded.
class LcdController {
public:
    static constexpr unsigned kWidth = 220;
    static constexpr unsigned kHeight = 176;
    static constexpr uint16_t kAddressY = 0x20;
    static constexpr uint16_t kAddressX = 0x21;
    static constexpr uint16_t kGramData = 0x22;
    static constexpr uint16_t kWindowYEnd = 0x36;
    static constexpr uint16_t kWindowYStart = 0x37;
    static constexpr uint16_t kWindowXEnd = 0x38;
    static constexpr uint16_t kWindowXStart = 0x39;

    explicit LcdController(const Clock& clock);

    // One write strobe: with CD low the value is a register index, with CD
    // high it is data for the selected register.
    void writeIndex(uint16_t index);
    // Pixels, the bulk of the traffic, are stored inline; register writes in
    // lcd_controller.cpp.
    void writeData(uint16_t value) {
        if (held_) return;
        if (index_ == kGramData)
            writePixel(value);
        else
            writeRegister(value);
    }
    // RES low holds the controller in reset: registers at their reset
    // values, writes ignored. GRAM keeps its contents.
    void setReset(bool held);

    bool inReset() const { return held_; }
    uint16_t index() const { return index_; }
    uint16_t registerValue(uint8_t reg) const { return registers_[reg]; }
    unsigned addressX() const { return x_; }
    unsigned addressY() const { return y_; }
    uint16_t pixel(unsigned x, unsigned y) const { return gram_[y * kWidth + x]; }
    const std::vector<uint16_t>& gram() const { return gram_; }
    const std::vector<uint64_t>& frameEnds() const { return frameEnds_; }

    void setTrace(LcdTrace* trace) { trace_ = trace; }

    // Registers, address, GRAM and the frames so far; the trace is an output.
    template <class Archive>
    void state(Archive& a) {
        a(held_, index_, registers_, x_, y_, gram_, rowWrites_, frameEnds_);
    }

private:
    void resetRegisters();
    void writeRegister(uint16_t value);
    // Within a row of the panel, untraced, a pixel is a store and a step.
    void writePixel(uint16_t colour) {
        const unsigned x = x_, y = y_;
        if (trace_ || x >= kWidth || y >= kHeight || x == registers_[kWindowXEnd]) [[unlikely]]
            return writeAnyPixel(colour);
        store(x, y, colour);
        x_ = x + 1;
    }
    void writeAnyPixel(uint16_t colour);
    // A pixel on the panel.
    void store(unsigned x, unsigned y, uint16_t colour) {
        gram_[y * kWidth + x] = colour;
        ++rowWrites_[y];
    }
    // After the window's x end: its x start on the next row, or on its first
    // row after its last. Only here can the address wrap to (0, 0).
    void nextRow();
    // After the pixel at (219, 175) that took the address to (0, 0): a frame
    // if every row had its pixels.
    void endSweep();

    const Clock& clock_;
    LcdTrace* trace_ = nullptr;
    bool held_ = false;
    uint16_t index_ = 0;
    std::array<uint16_t, 256> registers_{};
    unsigned x_ = 0;
    unsigned y_ = 0;
    std::vector<uint16_t> gram_;
    std::array<uint32_t, kHeight> rowWrites_{};
    std::vector<uint64_t> frameEnds_;
};

} // namespace emu
