#pragma once
// A short falling square-wave chime on one mixer channel, then silence.
#include "hardware/sound.hpp"

class uc_Chime : public up_nivra::up_sound::uc_Channel {
public:
    uc_Chime();

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;

    // Runs in the sound interrupt: 128 (silence) once the chime has ended.
    long nextSample() override;
    // Starts the chime again from its beginning.
    virtual void play();

    static constexpr long length = 1600; // samples: 0.2 s at 8 kHz

    volatile long remaining; // samples left; the main loop writes it last
};
