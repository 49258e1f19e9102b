/*
 * Computes COUNT on demand from the emulated clock instead of ticking: countBase_ is the count at
 * time baseNs_, and the whole seconds since then are added while counting. A start, a stop or a
 * new count must set both together.
 */
#include "devices/rtc.hpp"

namespace emu {

namespace {
using enum Rtc::Register;
constexpr uint32_t kSoftwareReset = 1u << 0;
constexpr uint32_t kOscillatorFail = 1u << 1;
constexpr uint32_t kEnable = 1u << 7;
constexpr uint64_t kNanosPerSecond = 1'000'000'000;
} // namespace

Rtc::Rtc(const Clock& clock, uint32_t startCount)
    : clock_(clock), ctrl_(kEnable), countBase_(startCount), baseNs_(clock.nanos()) {}

bool Rtc::counting() const { return (ctrl_ & kEnable) && !(ctrl_ & kSoftwareReset); }

uint32_t Rtc::count() const {
    if (!counting()) return countBase_;
    return countBase_ + static_cast<uint32_t>((clock_.nanos() - baseNs_) / kNanosPerSecond);
}

bool Rtc::read(uint32_t offset, uint32_t& value) {
    switch (offset) {
    case CTRL:
        value = ctrl_;
        return true;
    case MATCH:
        value = match_;
        return true;
    case COUNT:
        value = count();
        return true;
    case WAKE:
        value = wake_;
        return true;
    default:
        return false;
    }
}

bool Rtc::write(uint32_t offset, uint32_t value) {
    if (offset > WAKE || (offset & 3)) return false;
    if (offset == CTRL) {
        // Both are taken before ctrl_ changes, since counting() and count() depend on it.
        bool wasCounting = counting();
        uint32_t now = count();
        if (value & kSoftwareReset) {
            ctrl_ = kSoftwareReset | (ctrl_ & kOscillatorFail);
            match_ = wake_ = 0;
            now = 0;
        } else {
            // OFD is cleared by writing 1.
            uint32_t fail = (ctrl_ & kOscillatorFail) & ~(value & kOscillatorFail);
            ctrl_ = (value & ~kOscillatorFail) | fail;
        }
        // A clock that keeps running keeps its base, so a CTRL store does not lose the part
        // second. From 100 at 0 s, stopping at 3.7 s holds 103; started again at 10 s, it reads
        // 104 at 11 s.
        if (wasCounting != counting() || !counting()) {
            countBase_ = now;
            baseNs_ = clock_.nanos();
        }
        return true;
    }
    if (ctrl_ & kSoftwareReset) return true; // held in reset: writes have no effect
    switch (offset) {
    case MATCH:
        match_ = value;
        break;
    case COUNT:
        // While enabled, the store is accepted but ignored.
        if (!(ctrl_ & kEnable)) {
            countBase_ = value;
            baseNs_ = clock_.nanos();
        }
        break;
    case WAKE:
        wake_ = value & 0xFFFF;
        break;
    }
    return true;
}

} // namespace emu
