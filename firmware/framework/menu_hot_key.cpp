#include "framework/menu_hot_key.hpp"

#include "framework/game.hpp"
#include "framework/menu_state.hpp"
#include "hardware/registers.hpp"
#include "runtime/null_check.hpp"

namespace up_nivra {

using namespace up_hardware;
using up_core::up_lang::nullCheck;
using up_input::uc_Button;

// Pin interrupt 0 watches Flash, 1 watches Reset, both on rising edges; then
// the Reset pin gives up the chip's reset input for plain GPIO without pull.
void uc_Game::wireSystemMenu(const void* font) {
    LPC_PINTSEL0.write(uint32_t(nullCheck(uc_Button::Flash.get())->intpin()));
    LPC_PINTSEL1.write(uint32_t(nullCheck(uc_Button::Reset.get())->intpin()));
    LPC_PINT_IENR.write(LPC_PINT_IENR.read() | pintChannel(0) | pintChannel(1));
    menu = new uc_MenuState(font);
    LPC_IOCON_PIO0_0.write(IOCON_DIGITAL | IOCON_PIO0_0_GPIO);
    nullCheck(uc_Button::Reset.get())->attach(new uc___anon__258());
}

// Ignored while the menu shows: its resumeState is set, or it is already the
// requested state.
void uc___anon__258::change(uc_Button*) {
    uc_Game* game = nullCheck(uc_Game::instance.get());
    uc_MenuState* menu = nullCheck(game->menu);
    if (menu->resumeState != nullptr) return;
    uc_State* interrupted = game->getState();
    if (interrupted == menu) return;
    menu->resumeState = interrupted;
    game->switchWithoutHooks(menu);
}

} // namespace up_nivra
