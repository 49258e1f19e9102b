/*
 * Runs the system menu as a state: one update shows the prompt, carries out the chosen entry and
 * hands control back to the interrupted state. The Reset listener stores that state in resumeState
 * before switching here, and the field doubles as the mark that the menu is open.
 */
#include "framework/menu_state.hpp"

#include "framework/game.hpp"
#include "hardware/loader_exit.hpp"
#include "runtime/null_check.hpp"
#include "runtime/type_ids.hpp"

namespace type_id = up_core::up_lang::type_id;

namespace up_nivra {

using up_core::up_lang::nullCheck;
using up_core::up_lang::uc_String;

uc_MenuState::uc_MenuState(const void* font) : font(font), resumeState(nullptr) {}

static_assert(sizeof(void*) != 4 || sizeof(uc_MenuState) == 16, "the size the object model gives a uc_MenuState");

long uc_MenuState::__sizeof__() { return sizeof(uc_MenuState); }

bool uc_MenuState::__instanceof__(unsigned long id) {
    return id == type_id::MenuState || id == type_id::State;
}

void uc_MenuState::__mark__(int mode) {
    if (!markSelf(mode)) return;
    // While the menu is both the running and the requested state, the Game's own fields no longer
    // refer to the interrupted state, so it is kept alive from here.
    shade(resumeState);
}

void uc_MenuState::update() {
    uc_Prompt* prompt = new uc_Prompt(static_cast<const uint8_t*>(font), 0x1002, 0, 0xE51A, true);
    uc_Prompt::OptionList* options = new uc_Prompt::OptionList(0);
    options->initialise({new uc_String("Continue"), new uc_String("Change Game"), new uc_String("Volume"),
                         new uc_String("Statistics")});
    prompt->options = options;

    switch (prompt->show()) {
    case 1:
        up_hardware::exitToLoader();
    case 2:
        volume(prompt);
        break;
    case 3:
        statistics(prompt);
        break;
    default:
        break;
    }

    // Back to the interrupted state, which gets no hook either.
    nullCheck(uc_Game::instance.get())->switchWithoutHooks(resumeState);
    // Cleared last: the switch needs the value, and while it is set the Reset listener ignores
    // further presses.
    resumeState = nullptr;
}

} // namespace up_nivra
