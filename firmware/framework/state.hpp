#pragma once
// Base class of the states the Game's state machine runs.
#include "runtime/object.hpp"

namespace up_nivra {

class uc_State : public up_core::up_lang::uc_Object {
public:
    bool __instanceof__(unsigned long id) override;

    // Called on the incoming state before the outgoing one's shutdown.
    virtual void preinit();
    // Called once the state has become the running one.
    virtual void init();
    // Called on every pass of the main loop while the state runs.
    virtual void update() = 0;
    // Called on the outgoing state when another requested state takes over.
    virtual void shutdown();

protected:
    uc_State() = default;
};

} // namespace up_nivra
