#include "devices/time_base.hpp"

#include <algorithm>

namespace emu {

namespace {
constexpr uint64_t kNanosPerSecond = 1'000'000'000;
}

TimeBase::TimeBase(uint32_t hz) : segments_{{0, 0, hz}} {}

void TimeBase::setFrequency(uint64_t cycle, uint32_t hz) {
    if (hz == frequency()) return;
    restart(cycle, nanosAt(cycle), hz);
}

void TimeBase::restart(uint64_t cycle, uint64_t ns, uint32_t hz) {
    if (segments_.back().cycle == cycle && segments_.back().ns == ns)
        segments_.back().hz = hz;
    else
        segments_.push_back({cycle, ns, hz});
}

uint64_t TimeBase::nanosAt(uint64_t cycle) const {
    // The last segment starting at or before the cycle.
    auto it = std::upper_bound(segments_.begin(), segments_.end(), cycle,
                               [](uint64_t c, const Segment& s) { return c < s.cycle; });
    const Segment& s = *(it - 1);
    unsigned __int128 elapsed = cycle - s.cycle;
    return s.ns + static_cast<uint64_t>(elapsed * kNanosPerSecond / s.hz);
}

uint64_t TimeBase::cycleAt(uint64_t ns) const {
    const Segment& s = segments_.back();
    if (ns <= s.ns) return s.cycle;
    unsigned __int128 wanted = static_cast<unsigned __int128>(ns - s.ns) * s.hz;
    return s.cycle + static_cast<uint64_t>((wanted + kNanosPerSecond - 1) / kNanosPerSecond);
}

} // namespace emu
