#pragma once
// The running and the requested state, and the pass that switches between
// them.
#include "framework/state.hpp"
#include "runtime/object.hpp"

namespace up_nivra {

class uc_StateMachine : public up_core::up_lang::uc_Object {
public:
    virtual uc_State* getState();
    // Requests `s`; the switch happens at the next update.
    virtual void setState(uc_State* s);
    // One pass: switch to the requested state if it is not the running one
    // (its preinit, the running state's shutdown, its init), then update the
    // running state.
    virtual void update();
    // Makes `s` the requested and the running state at once, so that no state
    // sees a hook: how the system menu comes in and goes out.
    void switchWithoutHooks(uc_State* s) {
        state = s;
        current = s;
    }

    // Written with single word stores by the main loop and by the system
    // menu's interrupt-time listener; no lock.
    uc_State* volatile current; // the running state; null until the first pass
    uc_State* volatile state;   // the requested state

protected:
    uc_StateMachine() : current(nullptr), state(nullptr) {}
};

} // namespace up_nivra
