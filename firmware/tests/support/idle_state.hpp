#pragma once
// A state that does nothing, for test images that need a Game running.
#include "framework/state.hpp"

namespace test_support {

class IdleState : public up_nivra::uc_State {
public:
    void update() override {}
};

} // namespace test_support
