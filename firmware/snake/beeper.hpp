#pragma once
// The game's sound effects: a square wave on one mixer channel whose pitch
// slides from one period to another over the length of the effect.
#include "hardware/sound.hpp"

class uc_Beeper : public up_nivra::up_sound::uc_Channel {
public:
    uc_Beeper();

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;

    // Runs in the sound interrupt: 128 once the effect has ended.
    long nextSample() override;

    // Starts an effect of `samples` samples, the half wave sliding from
    // `fromPeriod` to `toPeriod` samples; it replaces the one playing.
    virtual void play(long fromPeriod, long toPeriod, long samples);

    static constexpr long amplitude = 40;

    // Written by the main loop while the interrupt reads them: `remaining`
    // last, so that the interrupt never sees a half-set effect start.
    volatile long remaining; // samples left of the effect
    long period;             // of the half wave, in 1/256 samples
    long slide;              // added to `period` every sample
    long phase;              // into the half wave, in 1/256 samples
    bool high;
};
