// The program entry of the snake game: the title and the play state, the one
// Game around them, the voices, and the paced loop.
#include "display/tic80_font.hpp"
#include "framework/frame_loop.hpp"
#include "framework/game.hpp"
#include "framework/program.hpp"
#include "hardware/buttons.hpp"
#include "hardware/sound.hpp"
#include "hardware/voice.hpp"
#include "snake/play_state.hpp"
#include "snake/sounds.hpp"
#include "snake/title_state.hpp"

// The game's screen: the static initialiser creates it here.
up_core::up_lang::uc_StaticRef<up_nivra::up_mode::uc_Direct> up_nivra::programScreen;

int main() {
    using up_nivra::up_sound::uc_Mixer;
    using up_nivra::up_sound::uc_Voice;
    up_nivra::up_input::uc_Button::__class_initializer__();
    uc_Voice* effects = new uc_Voice(sounds::sampleRate);
    uc_Voice* melody = new uc_Voice(sounds::sampleRate);
    uc_Voice* bass = new uc_Voice(sounds::sampleRate);
    uc_Mixer::channel0 = effects;
    uc_Mixer::channel1 = melody;
    uc_Mixer::channel2 = bass;
    uc_Mixer::start(sounds::sampleRate);
    uc_TitleState* title = new uc_TitleState(melody, bass);
    title->play = new uc_PlayState(title, effects);
    up_nivra::uc_Game* game = new up_nivra::uc_Game(up_nivra::up_font::uc_TIC80::font(), title);
    up_nivra::uc_FrameLoop::run(game, 50);
}
