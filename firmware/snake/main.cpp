// The program entry of the snake game: the title and the play state, the one
// Game around them, the sound, and the main loop.
#include "display/tic80_font.hpp"
#include "framework/game.hpp"
#include "framework/program.hpp"
#include "hardware/buttons.hpp"
#include "hardware/sound.hpp"
#include "snake/beeper.hpp"
#include "snake/play_state.hpp"
#include "snake/title_state.hpp"

// The game's screen: the static initialiser creates it here.
up_core::up_lang::uc_StaticRef<up_nivra::up_mode::uc_Direct> up_nivra::programScreen;

int main() {
    using up_nivra::up_sound::uc_Mixer;
    up_nivra::up_input::uc_Button::__class_initializer__();
    uc_Beeper* beeper = new uc_Beeper();
    uc_Mixer::channel0 = beeper;
    uc_Mixer::start(8000);
    uc_TitleState* title = new uc_TitleState();
    title->play = new uc_PlayState(title, beeper);
    up_nivra::uc_Game* game = new up_nivra::uc_Game(up_nivra::up_font::uc_TIC80::font(), title);
    for (;;) game->update();
}
