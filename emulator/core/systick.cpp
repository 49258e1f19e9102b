/*
 * Keeps the timer as two cycle numbers, start_ and zero_, and works out VAL from them when asked.
 * Control, reload and value writes move those marks through restartFromZero() or freeze the count
 * in stoppedValue_. advance() must run first, because value() subtracts now from zero_ and would
 * wrap around if zero_ were already past.
 */
#include "systick.hpp"

namespace emu {

void SysTick::reset() { *this = SysTick{}; }

bool SysTick::advance(uint64_t now) {
    if (!enabled_ || zero_ > now) return false;
    countFlag_ = true;
    if (reload_ == 0) {
        zero_ = never; // reloads 0 on every clock from here on
    } else {
        const uint64_t period = uint64_t(reload_) + 1;
        // Skips all whole periods at once. With reload_ 3, zero_ 10 and now 19, the period is 4,
        // lastWrap is 18, start_ 19 and zero_ 22, so VAL reads 3.
        const uint64_t lastWrap = zero_ + (now - zero_) / period * period;
        start_ = lastWrap + 1;
        zero_ = lastWrap + period;
    }
    return tickInt_;
}

uint32_t SysTick::readCtrl(bool clearCountFlag) {
    const uint32_t value = uint32_t(enabled_) | uint32_t(tickInt_) << 1 | uint32_t(clockSource_) << 2 |
                           uint32_t(countFlag_) << 16;
    if (clearCountFlag) countFlag_ = false;
    return value;
}

void SysTick::writeCtrl(uint64_t now, uint32_t value) {
    const bool enable = value & 1;
    tickInt_ = value & 2;
    clockSource_ = value & 4;
    if (enable && !enabled_) {
        enabled_ = true;
        if (stoppedValue_ == 0) {
            restartFromZero(now);
        } else {
            start_ = now;
            zero_ = now + stoppedValue_;
        }
    } else if (!enable && enabled_) {
        // Taken before enabled_ is cleared, since value() returns the old stoppedValue_ once the
        // counter is off.
        stoppedValue_ = this->value(now);
        enabled_ = false;
    }
}

void SysTick::writeReload(uint64_t now, uint32_t value) {
    reload_ = value & 0xFFFFFF;
    if (enabled_ && zero_ == never && reload_ != 0) restartFromZero(now);
}

uint32_t SysTick::value(uint64_t now) const {
    if (!enabled_) return stoppedValue_;
    if (zero_ == never || now < start_) return 0;
    return uint32_t(zero_ - now);
}

void SysTick::writeValue(uint64_t now) {
    countFlag_ = false;
    if (enabled_)
        restartFromZero(now);
    else
        stoppedValue_ = 0;
}

// VAL is 0 now; the next clock loads LOAD.
void SysTick::restartFromZero(uint64_t now) {
    if (reload_ == 0) {
        zero_ = never;
        return;
    }
    start_ = now + 1;
    zero_ = now + 1 + reload_;
}

} // namespace emu
