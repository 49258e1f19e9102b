#include "snake/sounds.hpp"

using up_nivra::up_sound::uc_Note;
using up_nivra::up_sound::uc_Pattern;
using up_nivra::up_sound::uc_Voice;

namespace sounds {

namespace {

constexpr long level = 40;

// C major, rising to the top C and coming back to rest on it: 1.6 s.
constexpr uc_Note melody[] = {{72, 2, 32}, {76, 2, 32}, {79, 2, 32}, {84, 4, 32}, {79, 2, 32}, {84, 4, 32}};
constexpr uc_Note bass[] = {{48, 4, 16}, {55, 4, 16}, {48, 8, 16}};

} // namespace

const uc_Pattern titleMelody{melody, sizeof melody / sizeof melody[0]};
const uc_Pattern titleBass{bass, sizeof bass / sizeof bass[0]};

void start(uc_Voice& effects) { effects.play(667, level, 80); }

void eat(uc_Voice& effects) {
    effects.play(500, level, 60);
    effects.slideTo(1333, 60);
}

void crash(uc_Voice& effects) {
    effects.play(200, level, 400);
    effects.slideTo(67, 400);
}

} // namespace sounds
