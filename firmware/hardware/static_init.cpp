// The program's static initialiser: it sets the static reference fields
// before main, in a fixed order. It is the image's one entry of the
// initialiser list besides the C++ run-time's own (frame registration before
// it, the exception support's emergency reserve after it).
//
// The full order: the mixer's four channels cleared; the runtime singleton
// created; the nine buttons created, A, B, C, Flash, Reset, Up, Down, Left,
// Right; the shared generator and the Game cleared; the program's screen
// created, which takes the first clock reading. The mixer and the buttons
// join in their places when the image has them.
#include "demo/main_state.hpp"
#include "display/direct.hpp"
#include "framework/game.hpp"
#include "runtime/math.hpp"
#include "runtime/runtime.hpp"

namespace {

__attribute__((constructor)) void initialiseStatics() {
    using namespace up_core::up_lang;
    uc_Runtime::_instance = new uc_Runtime();
    uc_Math::rng = nullptr;
    up_nivra::uc_Game::instance = nullptr;
    uc_Main::screen = new up_nivra::up_mode::uc_Direct();
}

} // namespace
