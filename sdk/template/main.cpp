// The program entry: the sound, the first state, the one Game around it and
// the paced main loop, 50 frames a second.
#include "display/tic80_font.hpp"
#include "framework/frame_loop.hpp"
#include "framework/game.hpp"
#include "framework/program.hpp"
#include "hardware/buttons.hpp"
#include "hardware/sound.hpp"
#include "hardware/voice.hpp"
#include "play_state.hpp"

// The program's screen: the static initialiser creates it here.
up_core::up_lang::uc_StaticRef<up_nivra::up_mode::uc_Direct> up_nivra::programScreen;

int main() {
    using up_nivra::up_sound::uc_Mixer;
    constexpr long samplesPerSecond = 8000;
    up_nivra::up_input::uc_Button::__class_initializer__();
    up_nivra::up_sound::uc_Voice* voice = new up_nivra::up_sound::uc_Voice(samplesPerSecond);
    uc_Mixer::channel0 = voice;
    uc_Mixer::start(samplesPerSecond);
    uc_PlayState* play = new uc_PlayState(voice);
    up_nivra::uc_Game* game = new up_nivra::uc_Game(up_nivra::up_font::uc_TIC80::font(), play);
    up_nivra::uc_FrameLoop::run(game, 50);
}
