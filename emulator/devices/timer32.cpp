/*
 * Models a 32-bit timer lazily, with nothing stepped per cycle. Reads and writes call sync()
 * first, which has advance() count the cycles since lastCycle_, leaping from match to match, so a
 * register access acts on the state of the present cycle. Matches set flags in ir_, and
 * updateLine() carries them to the interrupt line. nextEventCycle() reckons from lastCycle_ and
 * does not sync by itself.
 */
#include "devices/timer32.hpp"

#include <algorithm>
#include <limits>

namespace emu {

namespace {
using enum Timer32::Register;
constexpr uint32_t kEnable = 1u << 0;
constexpr uint32_t kCounterReset = 1u << 1;
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

// Each match owns three bits of MCR: 0x18 with n = 1 gives 3, interrupt and reset.
uint32_t matchActions(uint32_t mcr, unsigned n) { return (mcr >> (3 * n)) & 7; }
constexpr uint32_t kMatchInterrupt = 1, kMatchReset = 2, kMatchStop = 4;
} // namespace

Timer32::Timer32(const Clock& clock, InterruptLines& lines, unsigned irq)
    : clock_(clock), lines_(lines), irq_(irq) {
    reset();
}

void Timer32::reset() {
    ir_ = tcr_ = tc_ = pr_ = pc_ = mcr_ = 0;
    mr_ = {};
    ccr_ = emr_ = ctcr_ = pwmc_ = 0;
    // Without this the next sync() would count cycles from before the reset.
    lastCycle_ = clock_.cycles();
    updateLine();
}

bool Timer32::read(uint32_t offset, uint32_t& value) {
    sync();
    switch (offset) {
    case IR:
        value = ir_;
        return true;
    case TCR:
        value = tcr_;
        return true;
    case TC:
        value = tc_;
        return true;
    case PR:
        value = pr_;
        return true;
    case PC:
        value = pc_;
        return true;
    case MCR:
        value = mcr_;
        return true;
    case CCR:
        value = ccr_;
        return true;
    case EMR:
        value = emr_;
        return true;
    case CTCR:
        value = ctcr_;
        return true;
    case PWMC:
        value = pwmc_;
        return true;
    default:
        if (offset >= MR0 && offset <= MR3) {
            value = mr_[(offset - MR0) / 4];
            return true;
        }
        if (offset >= CR0 && offset <= CR3) {
            value = 0; // nothing is ever captured
            return true;
        }
        return false;
    }
}

bool Timer32::write(uint32_t offset, uint32_t value) {
    sync();
    switch (offset) {
    case IR:
        // Writing 1 clears a flag and 0 leaves it.
        ir_ &= ~value;
        break;
    case TCR:
        tcr_ = value & (kEnable | kCounterReset);
        if (tcr_ & kCounterReset) tc_ = pc_ = 0;
        break;
    case TC:
        tc_ = value;
        break;
    case PR:
        pr_ = value;
        break;
    case PC:
        pc_ = value;
        break;
    case MCR:
        mcr_ = value & 0xFFF;
        break;
    case CCR:
        ccr_ = value;
        break;
    case EMR:
        emr_ = value;
        break;
    case CTCR:
        ctcr_ = value;
        break;
    case PWMC:
        pwmc_ = value;
        break;
    default:
        if (offset >= MR0 && offset <= MR3) {
            mr_[(offset - MR0) / 4] = value;
            break;
        }
        if (offset >= CR0 && offset <= CR3) break; // read-only
        return false;
    }
    updateLine();
    return true;
}

void Timer32::sync() {
    uint64_t now = clock_.cycles();
    if (now > lastCycle_) advance(now - lastCycle_);
    lastCycle_ = now;
    updateLine();
}

// A match resets the counter one tick later, not at once: with MR = 9, TC stays 9 for a whole tick
// and the period is 10.
bool Timer32::resetsOnNextTick() const {
    for (unsigned n = 0; n < 4; ++n)
        if ((matchActions(mcr_, n) & kMatchReset) && tc_ == mr_[n]) return true;
    return false;
}

uint64_t Timer32::ticksToNextMatch() const {
    bool restart = resetsOnNextTick();
    uint64_t best = kNever;
    for (unsigned n = 0; n < 4; ++n) {
        if (!matchActions(mcr_, n)) continue;
        uint64_t d;
        if (restart) {
            // The next tick only brings TC to 0, so a match at 9 is 10 ticks away.
            d = uint64_t(mr_[n]) + 1;
        } else {
            // The unsigned difference also holds across the wrap: TC 0xFFFFFFFE to MR 1 is 3. A
            // counter already on its match needs a full turn of 2^32 ticks.
            d = uint32_t(mr_[n] - tc_);
            if (d == 0) d = uint64_t(1) << 32;
        }
        best = std::min(best, d);
    }
    return best;
}

// Moves TC without acting on matches, so callers must stop short of the next one. A pending reset
// uses up one tick: three ticks from a match at 9 end at 2. Zero ticks must change nothing, as
// ticks - 1 would wrap.
void Timer32::countTicks(uint64_t ticks) {
    if (ticks != 0)
        tc_ = resetsOnNextTick() ? static_cast<uint32_t>(ticks - 1) : tc_ + static_cast<uint32_t>(ticks);
}

void Timer32::tick() {
    countTicks(1);
    for (unsigned n = 0; n < 4; ++n) {
        if (tc_ != mr_[n]) continue;
        uint32_t actions = matchActions(mcr_, n);
        if (actions & kMatchInterrupt) ir_ |= 1u << n;
        if (actions & kMatchStop) tcr_ &= ~kEnable;
    }
}

// With PR = 2, MR1 = 9 and 27 cycles from zero, the first tick takes 3 and leaves 24, so 9 ticks
// are due and the match is 9 away. Eight are skipped, tick() performs the match, and 24 - 8 x 3 =
// 0 cycles remain. The loop tests running() again because a match may stop the timer.
void Timer32::advance(uint64_t cycles) {
    const uint64_t period = uint64_t(pr_) + 1;
    while (running()) {
        uint64_t toTick = cyclesToTick();
        if (cycles < toTick) {
            pc_ += static_cast<uint32_t>(cycles);
            return;
        }
        // The first tick happens now; further ones every `period` cycles.
        cycles -= toTick;
        pc_ = 0;
        uint64_t ticks = 1 + cycles / period;
        uint64_t toMatch = ticksToNextMatch();
        if (ticks < toMatch) {
            countTicks(ticks);
            pc_ = static_cast<uint32_t>(cycles % period);
            return;
        }
        uint64_t before = toMatch - 1;
        countTicks(before);
        tick();
        // Cannot go below zero: ticks >= toMatch means that cycles / period is at least `before`.
        cycles -= before * period;
    }
}

uint64_t Timer32::nextEventCycle() const {
    if (!running()) return kNever;
    uint64_t toMatch = ticksToNextMatch();
    if (toMatch == kNever) return kNever;
    uint64_t period = uint64_t(pr_) + 1;
    // Straight after a resetting match at cycle 27 with PR = 2 and MR1 = 9, this gives 27 + 3 + 9
    // x 3 = 57.
    return lastCycle_ + cyclesToTick() + (toMatch - 1) * period;
}

void Timer32::updateLine() {
    bool asserted = ir_ != 0;
    // The line hears changes only, so calling this after each sync or store costs no repeated
    // notices.
    if (asserted != lineAsserted_) {
        lineAsserted_ = asserted;
        lines_.setIrqLine(irq_, asserted);
    }
}

} // namespace emu
