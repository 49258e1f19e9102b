// The program entry: the sound, the first state, the one Game around it and
// the main loop.
#include "chime.hpp"
#include "display/tic80_font.hpp"
#include "framework/game.hpp"
#include "framework/program.hpp"
#include "hardware/buttons.hpp"
#include "hardware/sound.hpp"
#include "play_state.hpp"

// The program's screen: the static initialiser creates it here.
up_core::up_lang::uc_StaticRef<up_nivra::up_mode::uc_Direct> up_nivra::programScreen;

int main() {
    using up_nivra::up_sound::uc_Mixer;
    up_nivra::up_input::uc_Button::__class_initializer__();
    uc_Chime* chime = new uc_Chime();
    uc_Mixer::channel0 = chime;
    uc_Mixer::start(8000);
    uc_PlayState* play = new uc_PlayState(chime);
    up_nivra::uc_Game* game = new up_nivra::uc_Game(up_nivra::up_font::uc_TIC80::font(), play);
    for (;;) game->update();
}
