#pragma once
#include <cstdint>
#include <vector>

namespace emu {

// Maps core clock cycles to emulated time and back. The core clock changes
// when the program switches its clock source, and time goes on without
// cycles while the chip is held in reset, so the record is piecewise: each
// segment starts at a cycle and a time and runs at one frequency.
class TimeBase {
public:
    explicit TimeBase(uint32_t hz);

    // From `cycle` on the clock runs at `hz`.
    void setFrequency(uint64_t cycle, uint32_t hz);
    // From `cycle` on the clock runs at `hz`, starting at time `ns` (later
    // than the time the previous segment gives for that cycle).
    void restart(uint64_t cycle, uint64_t ns, uint32_t hz);

    uint32_t frequency() const { return segments_.back().hz; }
    // Emulated time at `cycle`, rounded down to whole nanoseconds.
    uint64_t nanosAt(uint64_t cycle) const;
    // The first cycle whose time is at or after `ns`, assuming the current
    // frequency holds from now on.
    uint64_t cycleAt(uint64_t ns) const;

private:
    struct Segment {
        uint64_t cycle;
        uint64_t ns;
        uint32_t hz;
    };
    std::vector<Segment> segments_;
};

} // namespace emu
