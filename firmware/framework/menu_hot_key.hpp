#pragma once
// The Reset button as the key that opens the system menu.
#include "hardware/buttons.hpp"

namespace up_nivra {

// The Game's listener on Reset: makes the menu both the requested and the
// running state, so that neither it nor the interrupted state sees a hook.
// Runs in the pin interrupt.
class uc___anon__258 : public up_input::uc_ButtonListener {
public:
    void change(up_input::uc_Button* b) override;
};

} // namespace up_nivra
