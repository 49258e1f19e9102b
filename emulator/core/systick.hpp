#pragma once
#include <cstdint>
#include <limits>

namespace emu {

// The SysTick timer, counting core clock cycles. Its state is derived from
// the cycle counter: nothing ticks per instruction. Every call takes the
// current cycle; advance() must have brought the timer to that cycle first.
class SysTick {
public:
    static constexpr uint64_t never = std::numeric_limits<uint64_t>::max();

    void reset();

    // Processes the wraps (VAL counting from 1 to 0) up to now. True when
    // there was one with TICKINT set: the exception becomes pending.
    bool advance(uint64_t now);

    uint32_t readCtrl(); // clears COUNTFLAG
    void writeCtrl(uint64_t now, uint32_t value);
    uint32_t reload() const { return reload_; }
    void writeReload(uint64_t now, uint32_t value);
    uint32_t value(uint64_t now) const;
    void writeValue(uint64_t now); // any write clears VAL and COUNTFLAG

    // The cycle of the next wrap that pends the exception, or never.
    uint64_t nextInterruptCycle() const { return enabled_ && tickInt_ ? zero_ : never; }

    template <class Archive>
    void state(Archive& a) {
        a(enabled_, tickInt_, clockSource_, countFlag_, reload_, stoppedValue_, start_, zero_);
    }

private:
    void restartFromZero(uint64_t now);

    bool enabled_ = false, tickInt_ = false, clockSource_ = false, countFlag_ = false;
    uint32_t reload_ = 0;
    uint32_t stoppedValue_ = 0; // VAL while the counter is off
    uint64_t start_ = 0;        // while on: VAL reads 0 before this cycle (the reload is one clock away)
    uint64_t zero_ =
        never; // while on: the cycle at which VAL next reaches 0; never while stuck at 0 (LOAD 0)
};

} // namespace emu
