#pragma once
// The one Game: the state machine the main loop updates for ever.
#include "framework/state.hpp"
#include "framework/state_machine.hpp"
#include "runtime/ref.hpp"

namespace up_nivra {

class uc_MenuState;

class uc_Game : public uc_StateMachine {
public:
    // `font` is handed to the system menu; `initial` becomes the requested
    // state. Throws a uc_Exception when a Game exists already.
    uc_Game(const void* font, uc_State* initial);

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;
    void __mark__(int mode) override;

    // The one Game; null until one has been constructed.
    static up_core::up_lang::uc_StaticRef<uc_Game> instance;

    uc_MenuState* menu; // the system menu state

private:
    // Binds Flash and Reset to pin interrupts 0 and 1, creates the menu with
    // `font` and makes Reset the key that opens it.
    void wireSystemMenu(const void* font);
};

} // namespace up_nivra
