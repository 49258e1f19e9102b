// The object hooks of the managed classes of the demo, the framework and the
// declared-only classes: the size each one's __sizeof__ gives (its own, but
// for the demo state's), the type ids
// its __instanceof__ answers true for among every id of the system, and the
// order in which the Game marks its three references.
#include "demo/main_state.hpp"
#include "demo/type_ids.hpp"
#include "demo/vimble.hpp"
#include "display/direct.hpp"
#include "display/tic80_font.hpp"
#include "framework/game.hpp"
#include "framework/menu_state.hpp"
#include "framework/prompt.hpp"
#include "hardware/sound.hpp"
#include "hardware/tmr.hpp"
#include "runtime/exception.hpp"
#include "runtime/random.hpp"
#include "runtime/string.hpp"
#include "runtime/type_ids.hpp"
#include "tests/support/check.hpp"
#include "tests/support/idle_state.hpp"

namespace type_id = up_core::up_lang::type_id;

using up_core::up_lang::uc_Object;
using up_nivra::uc_Game;
using up_nivra::uc_MenuState;
using up_nivra::uc_State;

namespace {

// Every type id the classes of the system have.
constexpr unsigned long allIds[] = {
    vimbles_type_id::Vimble, vimbles_type_id::Main, type_id::String,         type_id::State,
    type_id::Direct,         type_id::MenuState,    type_id::Game,           type_id::StateMachine,
    type_id::ScreenMode,     type_id::Button,       type_id::Object,         type_id::Prompt,
    type_id::Runtime,        type_id::Exception,    type_id::ButtonListener, type_id::Random};

struct Expected {
    const char* name;
    uc_Object* object;
    long size;
    unsigned long ids[2]; // 0: none
};

void checkHooks(const Expected& e) {
    test_support::checkEqual(e.object->__sizeof__(), e.size, e.name);
    for (unsigned long id : allIds) {
        const bool expected = id == e.ids[0] || id == e.ids[1];
        if (e.object->__instanceof__(id) == expected) continue;
        ++test_support::failures;
        test_support::print("FAIL ");
        test_support::print(e.name);
        test_support::print(": __instanceof__(");
        test_support::printNumber(long(id));
        test_support::print(expected ? ") is false\n" : ") is true\n");
    }
}

// The order the references are marked in, as the marked objects see it.
long markOrder[4];
long marks;

void recordMark(long who) {
    if (marks < 4) markOrder[marks] = who;
    ++marks;
}

class RecordingState : public uc_State {
public:
    explicit RecordingState(long who) : who(who) {}
    void update() override {}
    void __mark__(int mode) override {
        recordMark(who);
        uc_State::__mark__(mode);
    }
    long who;
};

class RecordingMenu : public uc_MenuState {
public:
    RecordingMenu() : uc_MenuState(nullptr) {}
    void __mark__(int mode) override {
        recordMark(3);
        uc_MenuState::__mark__(mode);
    }
};

void gameMarksCurrentStateMenu(uc_Game* game) {
    RecordingState* current = new RecordingState(1);
    RecordingState* requested = new RecordingState(2);
    RecordingMenu* menu = new RecordingMenu();
    uc_MenuState* realMenu = game->menu;
    game->current = current;
    game->state = requested;
    game->menu = menu;
    game->__mark__(uc_Object::SCAN);
    CHECK_EQUAL(marks, 3);
    CHECK_EQUAL(markOrder[0], 1);
    CHECK_EQUAL(markOrder[1], 2);
    CHECK_EQUAL(markOrder[2], 3);
    CHECK_EQUAL(game->colour(), uc_Object::BLACK);
    CHECK(current->colour() == uc_Object::GRAY && requested->colour() == uc_Object::GRAY &&
          menu->colour() == uc_Object::GRAY);
    // Back to the state outside a collection: every object white.
    for (uc_Object* o : {static_cast<uc_Object*>(game), static_cast<uc_Object*>(current),
                         static_cast<uc_Object*>(requested), static_cast<uc_Object*>(menu)})
        o->setColour(uc_Object::WHITE);
    game->menu = realMenu;
    game->current = nullptr;
}

} // namespace

int main() {
    const uint8_t* font = up_nivra::up_font::uc_TIC80::font();
    uc_Game* game = new uc_Game(font, new test_support::IdleState());
    const Expected classes[] = {
        // The demo state answers the 56 bytes the object model gives it, more
        // than its fields take.
        {"uc_Main", new uc_Main(), 56, {vimbles_type_id::Main, type_id::State}},
        {"uc_Vimble", new uc_Vimble(), sizeof(uc_Vimble), {vimbles_type_id::Vimble, 0}},
        {"uc_Game", game, sizeof(uc_Game), {type_id::Game, type_id::StateMachine}},
        {"uc_MenuState", game->menu, sizeof(uc_MenuState), {type_id::MenuState, type_id::State}},
        {"uc_Prompt",
         new up_nivra::uc_Prompt(font, 0, 0xFFFF, 0x1F, false),
         sizeof(up_nivra::uc_Prompt),
         {type_id::Prompt, 0}},
        {"uc_Direct",
         new up_nivra::up_mode::uc_Direct(),
         sizeof(up_nivra::up_mode::uc_Direct),
         {type_id::Direct, type_id::ScreenMode}},
        {"uc_String",
         new up_core::up_lang::uc_String("x"),
         sizeof(up_core::up_lang::uc_String),
         {type_id::String, type_id::Object}},
        {"uc_Random",
         new up_core::up_util::uc_Random(),
         sizeof(up_core::up_util::uc_Random),
         {type_id::Random, 0}},
        {"uc_Exception",
         new up_core::up_lang::uc_Exception(),
         sizeof(up_core::up_lang::uc_Exception),
         {type_id::Exception, 0}},
        // Declared without ids of their own: the root class's hooks.
        {"uc_TMR",
         new up_nivra::up_hardware::uc_TMR(),
         sizeof(up_nivra::up_hardware::uc_TMR),
         {type_id::Object, 0}},
        {"uc_Procedural",
         new up_nivra::up_sound::uc_Procedural(),
         sizeof(up_nivra::up_sound::uc_Procedural),
         {type_id::Object, 0}},
    };
    for (const Expected& e : classes) checkHooks(e);
    gameMarksCurrentStateMenu(game);
    test_support::finish();
}
