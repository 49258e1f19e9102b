// Constructing a second Game throws a managed exception that nothing catches:
// the main flow stops for good in _exit, without unwinding, while SysTick
// goes on.
#include "framework/game.hpp"
#include "runtime/ref.hpp"
#include "runtime/type_ids.hpp"
#include "tests/support/check.hpp"
#include "tests/support/stop_watch.hpp"

namespace type_id = up_core::up_lang::type_id;

using up_core::up_lang::__ref__;
using up_core::up_lang::uc_Object;
using up_nivra::uc_Game;

namespace {

long passes;
uc_Game* game;
uc_Object* heldAcrossTheThrow;

// On its third pass, constructs a second Game while holding a local handle.
class SecondGameState : public up_nivra::uc_State {
public:
    void update() override {
        ++passes;
        if (passes < 3) return;
        __ref__<uc_Object> held(new uc_Object());
        heldAcrossTheThrow = held;
        new uc_Game(nullptr, this);
        test_support::check(false, "the second Game's construction returns");
    }
};

void verdict() {
    CHECK_EQUAL(passes, 3);
    CHECK(uc_Game::instance == game);
    CHECK_EQUAL(game->handles, 1);
    // Nothing was unwound: the local handle still counts.
    CHECK_EQUAL(heldAcrossTheThrow->handles, 1);
    // The exception in flight is the newest object, held by the thrown handle.
    uc_Object* newest = uc_Object::fromShortRef(uc_Object::__first__);
    CHECK(newest->__instanceof__(type_id::Exception));
    CHECK_EQUAL(newest->__sizeof__(), 8);
    CHECK_EQUAL(newest->handles, 1);
}

} // namespace

int main() {
    test_support::exitWhenMainFlowStops(verdict);
    game = new uc_Game(nullptr, new SecondGameState());
    for (;;) game->update();
}
