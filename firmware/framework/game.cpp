/*
 * Makes the single Game, with its system menu wired and its first state requested, and keeps its
 * states and menu reachable for the collector.
 */
#include "framework/game.hpp"

#include "framework/menu_state.hpp"
#include "runtime/exception.hpp"
#include "runtime/type_ids.hpp"

namespace type_id = up_core::up_lang::type_id;

namespace up_nivra {

up_core::up_lang::uc_StaticRef<uc_Game> uc_Game::instance;

uc_Game::uc_Game(const void* font, uc_State* initial) : menu(nullptr) {
    if (instance != nullptr) up_core::up_lang::throwNewException();
    // Set before the menu is wired, because the Reset listener attached there finds the Game
    // through instance.
    instance = this;
    wireSystemMenu(font);
    state = initial;
}

static_assert(sizeof(void*) != 4 || sizeof(uc_Game) == 20, "the size the object model gives a uc_Game");

long uc_Game::__sizeof__() { return sizeof(uc_Game); }

bool uc_Game::__instanceof__(unsigned long id) { return id == type_id::Game || id == type_id::StateMachine; }

void uc_Game::__mark__(int mode) {
    if (!markSelf(mode)) return;
    shade(current);
    shade(state);
    shade(menu);
}

} // namespace up_nivra
