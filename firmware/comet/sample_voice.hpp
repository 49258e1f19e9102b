#pragma once
// A mixer channel that plays recorded sounds: one sample at a time, from its
// start to its end, then silence.
#include "hardware/sound.hpp"
#include "hardware/sound_sample.hpp"

class uc_SampleVoice : public up_nivra::up_sound::uc_Channel {
public:
    uc_SampleVoice();

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;

    // Runs in the sound interrupt: 128 once the sound has ended.
    long nextSample() override;

    // Starts `sound` (in flash, recorded at the mixer's rate) from its
    // beginning; it replaces the one playing.
    virtual void play(const up_nivra::up_sound::uc_Sample& sound);

    // Written by the main loop while the interrupt reads them: `remaining`
    // last, so that the interrupt never sees a half-set start.
    volatile long remaining; // samples left
    const uint8_t* next;
};
