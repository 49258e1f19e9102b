// The program entry of Comet: the tile-and-sprite screen, two voices for the
// sound effects, the play state and the one Game around it, and the paced
// loop at 50 frames a second.
#include "comet/play_state.hpp"
#include "comet_assets.hpp"
#include "display/tic80_font.hpp"
#include "display/tiles.hpp"
#include "framework/frame_loop.hpp"
#include "framework/game.hpp"
#include "framework/program.hpp"
#include "hardware/buttons.hpp"
#include "hardware/sound.hpp"
#include "hardware/voice.hpp"

// The framework's Direct screen, which the system menu draws on; the game
// draws on a tile-and-sprite screen of its own.
up_core::up_lang::uc_StaticRef<up_nivra::up_mode::uc_Direct> up_nivra::programScreen;

int main() {
    using up_nivra::up_sound::uc_Mixer;
    using up_nivra::up_sound::uc_Voice;
    up_nivra::up_input::uc_Button::__class_initializer__();
    // The sounds were made at the rate the mixer runs at.
    const long sampleRate = long(up_assets::laser.rate);
    uc_Voice* shots = new uc_Voice(sampleRate);
    uc_Voice* blasts = new uc_Voice(sampleRate);
    uc_Mixer::channel0 = shots;
    uc_Mixer::channel1 = blasts;
    uc_Mixer::start(sampleRate);
    uc_PlayState* play = new uc_PlayState(new up_nivra::up_mode::uc_Tiles(), shots, blasts);
    up_nivra::uc_Game* game = new up_nivra::uc_Game(up_nivra::up_font::uc_TIC80::font(), play);
    up_nivra::uc_FrameLoop::run(game, 50);
}
