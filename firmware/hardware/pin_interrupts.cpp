// The handlers of pin-interrupt channels 0 (Flash) and 1 (Reset): each calls
// its button's listener, then clears the channel's edge flag, so an edge that
// arrives while the listener runs is merged into the one being served.
#include "hardware/buttons.hpp"
#include "hardware/registers.hpp"

namespace {

using namespace up_nivra::up_hardware;
using up_nivra::up_input::uc_Button;

void serveEdge(uc_Button* button, uint32_t channelBit) {
    up_core::up_lang::nullCheck(button);
    if (up_nivra::up_input::uc_ButtonListener* l = button->listener) l->change(button);
    LPC_PINT_IST.write(channelBit);
}

} // namespace

extern "C" void PIN_INT0_IRQHandler() { serveEdge(uc_Button::Flash, pintChannel(0)); }

extern "C" void PIN_INT1_IRQHandler() { serveEdge(uc_Button::Reset, pintChannel(1)); }
