#pragma once
#include "devices/clock.hpp"
#include "devices/word_device.hpp"

#include <array>
#include <cstdint>

namespace emu {

// A 32-bit counter/timer (CT32B0 at 0x40014000, CT32B1 at 0x40018000) in
// timer mode, clocked by the core clock: the prescale counter PC counts
// cycles up to PR, then TC goes up by one. When TC reaches a match register
// MRn the match control MCR decides: interrupt (IR bit n set), reset (TC goes
// to 0 on the next tick instead of up), stop (TCR enable cleared). The
// interrupt line is asserted while any IR bit is set. Capture, external
// match outputs, counter mode and PWM are stored, not modelled.
//
// The state is derived from the cycle count on demand (sync), so the timer
// costs nothing between accesses; as a TimedDevice it has the machine stop
// where a match happens.
class Timer32 final : public WordDevice, public TimedDevice {
public:
    static constexpr uint32_t kBase0 = 0x40014000;
    static constexpr uint32_t kBase1 = 0x40018000;
    static constexpr unsigned kIrq0 = 18;
    static constexpr unsigned kIrq1 = 19;

    // Register offsets from the block's base.
    enum Register : uint32_t {
        IR = 0x00,
        TCR = 0x04,
        TC = 0x08,
        PR = 0x0C,
        PC = 0x10,
        MCR = 0x14,
        MR0 = 0x18,
        MR1 = 0x1C,
        MR2 = 0x20,
        MR3 = 0x24,
        CCR = 0x28,
        CR0 = 0x2C,
        CR3 = 0x38,
        EMR = 0x3C,
        CTCR = 0x70,
        PWMC = 0x74,
    };

    Timer32(const Clock& clock, InterruptLines& lines, unsigned irq);

    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value) override;
    void reset();

    // Brings the counters and the match flags up to the current cycle.
    void sync() override;
    // The cycle at which the next match with any action happens; UINT64_MAX
    // when the timer is stopped or nothing would ever match.
    uint64_t nextEventCycle() const override;

    template <class Archive>
    void state(Archive& a) {
        a(lastCycle_, ir_, tcr_, tc_, pr_, pc_, mcr_, mr_, ccr_, emr_, ctcr_, pwmc_, lineAsserted_);
    }

private:
    bool running() const { return (tcr_ & 3) == 1; }
    // Cycles until the prescale counter next makes TC tick.
    uint64_t cyclesToTick() const { return uint64_t(uint32_t(pr_ - pc_)) + 1; }
    bool resetsOnNextTick() const;
    uint64_t ticksToNextMatch() const;
    void advance(uint64_t cycles);
    // TC goes on by `ticks` ticks (the first one to 0 after a match with
    // reset), leaving out the match actions.
    void countTicks(uint64_t ticks);
    // One tick, with the actions of the matches it reaches.
    void tick();
    void updateLine();

    const Clock& clock_;
    InterruptLines& lines_;
    unsigned irq_;
    uint64_t lastCycle_ = 0;
    uint32_t ir_ = 0, tcr_ = 0, tc_ = 0, pr_ = 0, pc_ = 0, mcr_ = 0;
    std::array<uint32_t, 4> mr_{};
    uint32_t ccr_ = 0, emr_ = 0, ctcr_ = 0, pwmc_ = 0;
    bool lineAsserted_ = false;
};

} // namespace emu
