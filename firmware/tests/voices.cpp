// Voices on the sound output, for the emulator's sound tests: a schedule of
// sounds on the 8 kHz mixer, each started by the main loop at its time, so
// the test knows what to listen for when. The times are emulated
// milliseconds since the first pass.
//
//   100  square 500 Hz, duty 64/256, volume 64; attack 50 ms, decay 50 ms to
//        half, released after 400 ms over 100 ms
//   700  triangle 400 Hz, volume 96, 200 ms, the envelope's ramps only
//   1000 sawtooth 250 Hz, volume 96, 200 ms
//   1300 noise clocked at 4 kHz, volume 64, 200 ms
//   1600 square 200 Hz sliding to 800 Hz over 400 ms, volume 64, 500 ms
//   2200 the pattern below at 50 ms a tick, once
//   3000 the recorded 1 kHz tone below (16 kHz samples), volume 128
//   3500 square 500 Hz, volume 64, held; at 3650 the same at volume 16;
//        stopped at 3750
//   3900 four voices at once for the length of a benchmark: square,
//        triangle, sawtooth, noise, each at volume 24, 1 s
//   5000 a looped pattern of A4 for 2 ticks and a rest of 1, at 50 ms a
//        tick; released at 5500, in the fourth round's note
#include <cstdint>

#include "display/tic80_font.hpp"
#include "framework/game.hpp"
#include "hardware/buttons.hpp"
#include "hardware/sound.hpp"
#include "hardware/timekeeping.hpp"
#include "hardware/voice.hpp"
#include "runtime/null_check.hpp"

using namespace up_nivra::up_sound;
using up_core::up_lang::nullCheck;
using up_core::up_lang::uc_StaticRef;
using up_core::up_lang::uc_System;

namespace {

constexpr long rate = 8000;

// C5, E5, G5 of 4 ticks each, a rest of 2, C6 of 2.
constexpr uc_Note notes[] = {{72, 4, 64}, {76, 4, 64}, {79, 4, 64}, {0, 2, 0}, {84, 2, 64}};
constexpr uc_Note round[] = {{69, 2, 64}, {0, 1, 0}};

// 1 kHz, a square of 16 samples at 16 kHz, between 96 and 160, 400 ms.
struct Tone {
    uint8_t data[6400];
    constexpr Tone() : data() {
        for (int i = 0; i < 6400; ++i) data[i] = i % 16 < 8 ? 160 : 96;
    }
};
constexpr Tone tone;
constexpr uc_Sample recorded{tone.data, 6400, 16000};

uc_StaticRef<uc_Voice> voices[4];

uc_Voice& voice(int n) { return *nullCheck(voices[n].get()); }

void scheduleAt(long at) {
    switch (at) {
    case 100:
        voice(0).setWave(uc_Wave::Square, 64);
        voice(0).setEnvelope({50, 50, 128, 100});
        voice(0).play(500, 64, 400);
        break;
    case 700:
        voice(0).setEnvelope({0, 0, 255, 0});
        voice(0).setWave(uc_Wave::Triangle, 128);
        voice(0).play(400, 96, 200);
        break;
    case 1000:
        voice(0).setWave(uc_Wave::Sawtooth, 128);
        voice(0).play(250, 96, 200);
        break;
    case 1300:
        voice(0).setWave(uc_Wave::Noise, 128);
        voice(0).play(4000, 64, 200);
        break;
    case 1600:
        voice(0).setWave(uc_Wave::Square, 128);
        voice(0).play(200, 64, 500);
        voice(0).slideTo(800, 400);
        break;
    case 2200:
        voice(0).playPattern({notes, 5}, 50, false);
        break;
    case 3000:
        voice(0).playSample(&recorded, 128);
        break;
    case 3500:
        voice(0).play(500, 64, 0);
        break;
    case 3650:
        voice(0).play(500, 16, 0);
        break;
    case 3750:
        voice(0).stop();
        break;
    case 3900: {
        const uc_Wave waves[4] = {uc_Wave::Square, uc_Wave::Triangle, uc_Wave::Sawtooth, uc_Wave::Noise};
        for (int n = 0; n < 4; ++n) {
            voice(n).setWave(waves[n], 128);
            voice(n).play(300 + 100 * n, 24, 1000);
        }
        break;
    }
    case 5000:
        voice(0).setWave(uc_Wave::Square, 128);
        voice(0).playPattern({round, 2}, 50, true);
        break;
    case 5500:
        voice(0).release();
        break;
    default:
        break;
    }
}

constexpr long times[] = {100, 700, 1000, 1300, 1600, 2200, 3000, 3500, 3650, 3750, 3900, 5000, 5500};

class ScheduleState : public up_nivra::uc_State {
public:
    void update() override {
        const long now = long(uc_System::millis() - start);
        while (next < long(sizeof times / sizeof times[0]) && now >= times[next]) scheduleAt(times[next++]);
    }
    long long start = uc_System::millis();
    long next = 0;
};

} // namespace

int main() {
    up_nivra::up_input::uc_Button::__class_initializer__();
    for (int n = 0; n < 4; ++n) voices[n] = new uc_Voice(rate);
    uc_Mixer::channel0 = voices[0].get();
    uc_Mixer::channel1 = voices[1].get();
    uc_Mixer::channel2 = voices[2].get();
    uc_Mixer::channel3 = voices[3].get();
    uc_Mixer::start(rate);
    up_nivra::uc_Game* game = new up_nivra::uc_Game(up_nivra::up_font::uc_TIC80::font(), new ScheduleState());
    for (;;) game->update();
}
