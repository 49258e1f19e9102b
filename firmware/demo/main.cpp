// The program entry: the demo state, the one Game around it, and the main loop.
#include "demo/main_state.hpp"
#include "display/tic80_font.hpp"
#include "framework/game.hpp"
#include "hardware/buttons.hpp"
#include "runtime/array.hpp"
#include "runtime/string.hpp"

int main() {
    up_nivra::up_input::uc_Button::__class_initializer__();
    // The application's argument list: empty, read by nothing.
    new uc_Array<up_core::up_lang::uc_String, true>(0);
    uc_Main* demo = new uc_Main();
    up_nivra::uc_Game* game = new up_nivra::uc_Game(up_nivra::up_font::uc_TIC80::font(), demo);
    for (;;) game->update();
}
