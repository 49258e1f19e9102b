// A square wave on the sound output, for the emulator's sound tests: samples
// at 8 kHz (CT32B0's match 1 every 6000 cycles of the 48 MHz clock), channel
// 0 alternating between 192 and 64 every 8 samples, 500 Hz at a quarter of
// full scale. An idle state runs in the one Game, so Reset opens the system
// menu and its Volume list scales the wave.
#include "display/tic80_font.hpp"
#include "framework/game.hpp"
#include "hardware/buttons.hpp"
#include "hardware/sound.hpp"
#include "tests/support/idle_state.hpp"

using up_nivra::up_sound::uc_Channel;
using up_nivra::up_sound::uc_Mixer;

namespace {

class SquareChannel : public uc_Channel {
public:
    long nextSample() override { return (sample++ / 8) % 2 == 0 ? 192 : 64; }

private:
    unsigned long sample = 0;
};

} // namespace

int main() {
    up_nivra::up_input::uc_Button::__class_initializer__();
    uc_Mixer::channel0 = new SquareChannel();
    uc_Mixer::start(8000);
    up_nivra::uc_Game* game =
        new up_nivra::uc_Game(up_nivra::up_font::uc_TIC80::font(), new test_support::IdleState());
    for (;;) game->update();
}
