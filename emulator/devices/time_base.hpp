#pragma once
#include <cstdint>

namespace emu {

// Maps core clock cycles to emulated time and back. The core clock changes
// when the program switches its clock source, and time goes on without
// cycles while the chip is held in reset, so the mapping is piecewise; only
// the current piece is kept (a start cycle, its time, one frequency), so a
// program that switches its clock all the time costs no memory.
class TimeBase {
public:
    explicit TimeBase(uint32_t hz) : start_{0, 0, hz} {}

    // From `cycle` (at or after the last change) on the clock runs at `hz`.
    void setFrequency(uint64_t cycle, uint32_t hz);
    // From `cycle` on the clock runs at `hz`, starting at time `ns` (later
    // than the time the current piece gives for that cycle).
    void restart(uint64_t cycle, uint64_t ns, uint32_t hz);

    uint32_t frequency() const { return start_.hz; }
    // Emulated time at `cycle` (at or after the last change), rounded down to
    // whole nanoseconds.
    uint64_t nanosAt(uint64_t cycle) const;
    // The first cycle whose time is at or after `ns`, assuming the current
    // frequency holds from now on.
    uint64_t cycleAt(uint64_t ns) const;

    template <class Archive>
    void state(Archive& a) {
        a(start_.cycle, start_.ns, start_.hz);
    }

private:
    struct Piece {
        uint64_t cycle;
        uint64_t ns;
        uint32_t hz;
    };
    Piece start_;
};

} // namespace emu
