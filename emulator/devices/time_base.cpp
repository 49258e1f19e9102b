/*
 * Converts between cycles and nanoseconds from the start of the current piece, in integers, so
 * errors do not build up within a piece.
 */
#include "devices/time_base.hpp"

namespace emu {

namespace {
constexpr uint64_t kNanosPerSecond = 1'000'000'000;
}

void TimeBase::setFrequency(uint64_t cycle, uint32_t hz) {
    // A new piece rounds its start time down, so an unchanged frequency keeps the old one.
    if (hz == frequency()) return;
    restart(cycle, nanosAt(cycle), hz);
}

void TimeBase::restart(uint64_t cycle, uint64_t ns, uint32_t hz) { start_ = {cycle, ns, hz}; }

uint64_t TimeBase::nanosAt(uint64_t cycle) const {
    // In 64 bits the product would overflow after about 384 s at 48 MHz.
    unsigned __int128 elapsed = cycle - start_.cycle;
    return start_.ns + static_cast<uint64_t>(elapsed * kNanosPerSecond / start_.hz);
}

uint64_t TimeBase::cycleAt(uint64_t ns) const {
    if (ns <= start_.ns) return start_.cycle;
    unsigned __int128 wanted = static_cast<unsigned __int128>(ns - start_.ns) * start_.hz;
    // Rounds up: at 12 MHz, 100 ns is 1.2 cycles, so the answer is 2.
    return start_.cycle + static_cast<uint64_t>((wanted + kNanosPerSecond - 1) / kNanosPerSecond);
}

} // namespace emu
