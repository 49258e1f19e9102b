#pragma once
// The system menu: a state that the Reset button's listener makes current
// over the running state, bypassing the state hooks. Its update shows
// "Continue", "Change Game", "Volume" and "Statistics", acts on the choice
// and puts the interrupted state back the same way.
#include "framework/prompt.hpp"
#include "framework/state.hpp"

namespace up_nivra {

class uc_MenuState : public uc_State {
public:
    explicit uc_MenuState(const void* font);

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;
    void __mark__(int mode) override;

    // One whole interaction; "Change Game" does not come back.
    void update() override;
    // A collection, then the frame rate, the memory figures and the code size.
    virtual void statistics(uc_Prompt* prompt);
    // Sets the sound mixer's gain from a list of five levels.
    virtual void volume(uc_Prompt* prompt);

    const void* font; // handed to every prompt of the menu
    // The interrupted state while the menu shows, else null. Written by the
    // Reset button's interrupt-time listener.
    uc_State* volatile resumeState;
};

static_assert(sizeof(uc_MenuState) == 16, "header, font and resumeState");

} // namespace up_nivra
