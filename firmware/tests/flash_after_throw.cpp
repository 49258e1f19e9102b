// A second Game throws, nothing catches it and the main flow stops for good;
// the interrupts go on, so releasing Flash still resets the chip. Run by the
// emulator with Flash presses; the reset count tells.
#include "display/tic80_font.hpp"
#include "framework/game.hpp"
#include "hardware/buttons.hpp"
#include "tests/support/idle_state.hpp"

int main() {
    up_nivra::up_input::uc_Button::__class_initializer__();
    const void* font = up_nivra::up_font::uc_TIC80::font();
    new up_nivra::uc_Game(font, new test_support::IdleState());
    new up_nivra::uc_Game(font, new test_support::IdleState());
    for (;;) {}
}
