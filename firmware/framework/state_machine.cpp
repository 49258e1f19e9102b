#include "framework/state_machine.hpp"

#include "runtime/null_check.hpp"

namespace up_nivra {

using up_core::up_lang::nullCheck;

uc_State* uc_StateMachine::getState() { return state; }

void uc_StateMachine::setState(uc_State* s) { state = s; }

void uc_StateMachine::update() {
    if (state != current) {
        nullCheck(state)->preinit();
        uc_State* outgoing = current;
        if (outgoing != nullptr) outgoing->shutdown();
        // Read anew: a setState inside preinit or shutdown takes effect now.
        uc_State* incoming = state;
        current = incoming;
        nullCheck(incoming)->init();
    }
    nullCheck(current)->update();
}

} // namespace up_nivra
