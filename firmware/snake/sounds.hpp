#pragma once
// The game's sounds: the effects on one voice, square waves of ±40 whose
// pitch slides, and the title's tune on two more.
#include "hardware/voice.hpp"

namespace sounds {

// The rate the game starts the mixer at.
inline constexpr long sampleRate = 8000;

// A game starts: a beep of 80 ms.
void start(up_nivra::up_sound::uc_Voice& effects);
// The snake eats: a chirp of 60 ms rising from 500 Hz to 1333 Hz.
void eat(up_nivra::up_sound::uc_Voice& effects);
// The snake crashes: a buzz of 400 ms falling from 200 Hz to 67 Hz.
void crash(up_nivra::up_sound::uc_Voice& effects);

// The title's tune, once: a melody and its bass, at `tickMillis` a tick.
extern const up_nivra::up_sound::uc_Pattern titleMelody;
extern const up_nivra::up_sound::uc_Pattern titleBass;
inline constexpr long tickMillis = 100;

} // namespace sounds
