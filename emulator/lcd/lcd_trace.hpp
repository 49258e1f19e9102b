#pragma once
#include <cstdint>
#include <ostream>

namespace emu {

// Text trace of the LCD controller's traffic, one line per event, each
// starting with the core cycle:
//   <cycle> reg 0x03 = 0x1038                        a register write
//   <cycle> pixels (0,12) x220 first 0x001f last 0xf800
//   <cycle> pixels (0,0) x38720 colour 0x0000        a run of one colour
//   <cycle> reset held | reset released
// Consecutive pixel writes form one run, reported when it ends (at the next
// index write, register write or reset, or at finish()); its cycle is that of its first
// pixel and its position the GRAM address of the first pixel.
class LcdTrace {
public:
    explicit LcdTrace(std::ostream& out) : out_(out) {}

    // An index write ends the pixel run in progress.
    void indexWrite() { finish(); }
    void registerWrite(uint64_t cycle, uint16_t reg, uint16_t value);
    void pixel(uint64_t cycle, unsigned x, unsigned y, uint16_t colour);
    void reset(uint64_t cycle, bool held);
    // Reports the run in progress, if any.
    void finish();

private:
    struct Run {
        uint64_t cycle = 0;
        unsigned x = 0;
        unsigned y = 0;
        uint64_t count = 0;
        uint16_t first = 0;
        uint16_t last = 0;
        bool uniform = true;
    };

    std::ostream& out_;
    Run run_;
};

} // namespace emu
