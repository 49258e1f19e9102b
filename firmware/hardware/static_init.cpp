// The program's static initialiser: it sets the static reference fields
// before main, in a fixed order. It is the image's one entry of the
// initialiser list besides the C++ run-time's own (frame registration before
// it, the exception support's emergency reserve after it).
//
// The full order: the mixer's four channels cleared; the runtime singleton
// created; the nine buttons created, A, B, C, Flash, Reset, Up, Down, Left,
// Right; the shared generator and the Game cleared; the program's screen
// created and stored where the program keeps it (framework/program.hpp),
// which takes the first clock reading.
#include "display/direct.hpp"
#include "framework/game.hpp"
#include "framework/program.hpp"
#include "hardware/buttons.hpp"
#include "hardware/sound.hpp"
#include "runtime/math.hpp"
#include "runtime/runtime.hpp"

namespace {

__attribute__((constructor)) void initialiseStatics() {
    using namespace up_core::up_lang;
    using up_nivra::up_input::uc_Button;
    using up_nivra::up_sound::uc_Mixer;
    uc_Mixer::channel0 = nullptr;
    uc_Mixer::channel1 = nullptr;
    uc_Mixer::channel2 = nullptr;
    uc_Mixer::channel3 = nullptr;
    uc_Runtime::_instance = new uc_Runtime();
    uc_Button::A = new uc_Button(1, 9);
    uc_Button::B = new uc_Button(1, 4);
    uc_Button::C = new uc_Button(1, 10);
    uc_Button::Flash = new uc_Button(0, 1);
    uc_Button::Reset = new uc_Button(0, 0);
    uc_Button::Up = new uc_Button(1, 13);
    uc_Button::Down = new uc_Button(1, 3);
    uc_Button::Left = new uc_Button(1, 25);
    uc_Button::Right = new uc_Button(1, 7);
    uc_Math::rng = nullptr;
    up_nivra::uc_Game::instance = nullptr;
    up_nivra::programScreen = new up_nivra::up_mode::uc_Direct();
}

} // namespace
