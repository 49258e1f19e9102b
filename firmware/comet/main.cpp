// The program entry of Comet: the tile-and-sprite screen, two voices for the
// sound effects, the play state and the one Game around it, and the main loop.
#include "comet/play_state.hpp"
#include "comet/sample_voice.hpp"
#include "comet_assets.hpp"
#include "display/tic80_font.hpp"
#include "display/tiles.hpp"
#include "framework/game.hpp"
#include "framework/program.hpp"
#include "hardware/buttons.hpp"
#include "hardware/sound.hpp"

// The framework's Direct screen, which the system menu draws on; the game
// draws on a tile-and-sprite screen of its own.
up_core::up_lang::uc_StaticRef<up_nivra::up_mode::uc_Direct> up_nivra::programScreen;

int main() {
    using up_nivra::up_sound::uc_Mixer;
    up_nivra::up_input::uc_Button::__class_initializer__();
    uc_SampleVoice* shots = new uc_SampleVoice();
    uc_SampleVoice* blasts = new uc_SampleVoice();
    uc_Mixer::channel0 = shots;
    uc_Mixer::channel1 = blasts;
    // The sounds were made at the rate the mixer runs at.
    uc_Mixer::start(up_assets::laser.rate);
    uc_PlayState* play = new uc_PlayState(new up_nivra::up_mode::uc_Tiles(), shots, blasts);
    up_nivra::uc_Game* game = new up_nivra::uc_Game(up_nivra::up_font::uc_TIC80::font(), play);
    for (;;) game->update();
}
