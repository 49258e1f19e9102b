// The system menu: the Reset button's hot key over a running state, the
// prompt's moves and answers, the menu's choices, and the volume and
// statistics screens. The buttons that the prompt polls are replaced by
// buttons that follow a script of timed steps; the Reset pin is driven by the
// test as an output.
#include <cstdint>
#include <cstring>

#include "display/screen_mode.hpp"
#include "display/tic80_font.hpp"
#include "framework/game.hpp"
#include "framework/menu_state.hpp"
#include "framework/prompt.hpp"
#include "hardware/buttons.hpp"
#include "hardware/registers.hpp"
#include "hardware/sound.hpp"
#include "hardware/timekeeping.hpp"
#include "runtime/allocation.hpp"
#include "runtime/ref.hpp"
#include "runtime/runtime.hpp"
#include "tests/support/check.hpp"
#include "tests/support/journal.hpp"

using namespace up_nivra::up_hardware;
using test_support::journal;
using test_support::journalIs;
using test_support::JournalState;
using up_core::up_lang::uc_String;
using up_core::up_lang::uc_System;
using up_nivra::uc_Game;
using up_nivra::uc_MenuState;
using up_nivra::uc_Prompt;
using up_nivra::uc_State;
using up_nivra::up_input::uc_Button;
using up_nivra::up_sound::uc_Mixer;

// The image's section table: the initialised data loads from just after the
// code and its constants.
extern "C" const uint32_t __data_section_table[];

namespace {

// --- Scripted buttons -------------------------------------------------------

enum Held : unsigned { NONE = 0, A = 1, UP = 2, DOWN = 4 };

// The buttons in the mask `held` stay down for `ms` milliseconds.
struct Step {
    unsigned held;
    long ms;
};

constexpr long S = 20; // ms per step: several prompt passes each
constexpr unsigned MAX_STEPS = 24;

// A timeline of steps laid end to end from `start`. What is held is worked out from the clock at
// each poll, so it does not matter how often or in which order the buttons are polled.
struct Script {
    Step steps[MAX_STEPS];
    unsigned count = 0;
    long long start = 0;

    // A script must fit in MAX_STEPS steps; the longest here, the one for the last volume level,
    // takes 16.
    Script& then(unsigned held, long ms = S) {
        steps[count++] = {held, ms};
        return *this;
    }
    // Presses and releases `button` n times.
    Script& tap(unsigned button, int n = 1) {
        for (int i = 0; i < n; ++i) then(button).then(NONE);
        return *this;
    }
    // Takes whole steps off the elapsed time until the rest falls inside one. For tap(DOWN).tap(A)
    // at 45 ms, two steps of 20 ms leave 5 ms in the third, so A is held. At exactly 20 ms the
    // second step already applies, and after the last step nothing is held.
    unsigned heldAt(long long now) const {
        long long t = now - start;
        for (unsigned i = 0; i < count; ++i) {
            if (t < steps[i].ms) return steps[i].held;
            t -= steps[i].ms;
        }
        return NONE;
    }
    // When `button` was last released, as a clock reading.
    long long lastRelease(unsigned button) const {
        // The end of the last step that holds the button counts, so tap(DOWN).tap(A) gives start +
        // 60 for A. A button that the script does not hold gives 0.
        long long t = start, release = 0;
        for (unsigned i = 0; i < count; ++i) {
            t += steps[i].ms;
            if (steps[i].held & button) release = t;
        }
        return release;
    }
};

Script script;

// The script's time runs from this call, so it belongs directly before the code that polls the
// buttons.
Script& play() {
    script = Script();
    script.start = uc_System::millis();
    return script;
}

// Reads the shared script instead of a pin, so replacing the script through play() changes what
// all the installed buttons report.
class ScriptedButton : public uc_Button {
public:
    explicit ScriptedButton(unsigned bit) : uc_Button(1, 10), bit(bit) {}
    bool isPressed() override { return (script.heldAt(uc_System::millis()) & bit) != 0; }
    unsigned bit;
};

// --- States and the Reset pin ------------------------------------------------

// A press of Reset as the board makes it: the pin rises on release.
void pressReset() {
    // The level is set low before the pin becomes an output, so the only rising edge comes from
    // the last write. On later calls the pin is already an output, and the first write pulls it
    // down again.
    gpioBytePin(0, 0).write(0);
    LPC_GPIO_PORT_DIR0.write(LPC_GPIO_PORT_DIR0.read() | 1);
    gpioBytePin(0, 0).write(1);
}

uc_Game* game;
uc_MenuState* menu;
JournalState* x;
JournalState* y;

// The menu must be both the requested and the current state, so the next pass goes straight to its
// update, and it must remember the state to return to.
bool showing(uc_State* interrupted) {
    return game->state == menu && game->current == menu && menu->resumeState == interrupted;
}

// Both state fields are back at `s`, so the next pass does not start it anew, and the menu no
// longer holds on to it.
bool resumed(uc_State* s) { return game->state == s && game->current == s && menu->resumeState == nullptr; }

// --- The prompt ---------------------------------------------------------------

uc_Prompt* newPrompt(long optionCount) {
    uc_Prompt* prompt = new uc_Prompt(up_nivra::up_font::uc_TIC80::font(), 0x1002, 0, 0xE51A, true);
    static const char* const names[] = {"one", "two", "three", "four"};
    // There are four names, so optionCount may be 4 at most.
    prompt->options = new uc_Prompt::OptionList(optionCount);
    for (long i = 0; i < optionCount; ++i) prompt->options->set(i, new uc_String(names[i]));
    return prompt;
}

// Every case gets a new prompt, so the selection starts at the first option, and expects the index
// of the option answered. The selection wraps at both ends: with four options, Up twice goes from
// 0 to 3 to 2.
void promptMovesAndAnswers() {
    struct Case {
        const char* what;
        long options;
        void (*script)(Script&);
        long expected;
    };
    const Case cases[] = {
        {"A at once answers the first", 4, [](Script& s) { s.then(NONE).tap(A); }, 0},
        {"Down moves to the second", 4, [](Script& s) { s.tap(DOWN).tap(A); }, 1},
        {"Up on the first goes to the last", 4, [](Script& s) { s.tap(UP).tap(A); }, 3},
        {"Down on the last goes to the first", 4, [](Script& s) { s.tap(DOWN, 4).tap(A); }, 0},
        {"Up twice", 4, [](Script& s) { s.tap(UP, 2).tap(A); }, 2},
        {"holding Up moves once", 4, [](Script& s) { s.then(UP, 6 * S).then(NONE).tap(A); }, 3},
        {"holding Down moves once", 4, [](Script& s) { s.then(DOWN, 6 * S).then(NONE).tap(A); }, 1},
        {"Up and Down while A is held are ignored", 4,
         [](Script& s) { s.tap(DOWN).then(A).then(A | UP).then(A).then(A | DOWN).then(A).then(NONE); }, 1},
        {"one option stays selected", 1, [](Script& s) { s.tap(UP).tap(DOWN).tap(A); }, 0},
    };
    for (const Case& c : cases) {
        uc_Prompt* prompt = newPrompt(c.options);
        // The prompt is built before play(), so building it takes no time from the script.
        c.script(play());
        const long answer = prompt->show();
        const long long returnedAt = uc_System::millis();
        const long long releasedAt = script.lastRelease(A);
        // The answer must come on A's release, not on its press, and within one step of it. In the
        // first case A is down from 20 to 40 ms, so show() has to return from 40 ms on and before
        // 60 ms.
        const bool ok = answer == c.expected && returnedAt >= releasedAt && returnedAt < releasedAt + S;
        if (!ok) {
            test_support::print(c.what);
            test_support::print(": answered ");
            test_support::printNumber(answer);
            test_support::print(", ");
            test_support::printNumber(long(returnedAt - releasedAt));
            test_support::print(" ms after A's release\n");
        }
        test_support::check(ok, c.what);
    }
}

// --- The menu ------------------------------------------------------------------

void hotKeyShowsTheMenuOverTheRunningState() {
    // One pass makes x the running state, so that the menu has something to interrupt.
    test_support::clearJournal();
    game->update();
    CHECK(journalIs("x.preinit x.init x.update"));

    pressReset();
    CHECK(showing(x));
    pressReset(); // ignored while the menu shows
    CHECK(showing(x));

    // "Continue".
    play().tap(A);
    game->update();
    CHECK(resumed(x));
    game->update();
    // The menu's own pass adds nothing to the journal, and x goes on with a plain update:
    // returning from the menu does not run its preinit or init again.
    CHECK(journalIs("x.preinit x.init x.update x.update"));
}

// No pass runs between setState and the press, so x is still current while y is requested. The
// menu has to return to the requested state, not to the current one.
void hotKeyWhileAStateIsRequested() {
    game->setState(y);
    pressReset();
    CHECK(showing(y));
    play().tap(A);
    game->update();
    CHECK(resumed(y));
    test_support::clearJournal();
    game->update();
    CHECK(journalIs("y.update"));
}

// Relies on y being the state that the earlier tests left running.
void volumeChoicesSetTheGain() {
    struct Level {
        const char* name;
        long multiplier, shifter;
    };
    const Level levels[] = {
        {"Off", 0, 0}, {"Low", 1, 4}, {"Medium", 1, 2}, {"Loud", 1, 0}, {"Very Loud", 4, 0}};
    for (int i = 0; i < 5; ++i) {
        // No level uses 7 or 9, so a choice that leaves either field unwritten fails the check.
        uc_Mixer::multiplier = 7;
        uc_Mixer::shifter = 9;
        pressReset();
        // Two Downs and A choose the third entry of the menu, then `i` Downs and A choose the
        // level: i = 3 gives "Loud". The empty journal afterwards shows that no hook of y ran
        // during the menu's pass.
        play().tap(DOWN, 2).tap(A).tap(DOWN, i).tap(A);
        test_support::clearJournal();
        game->update();
        const bool ok = uc_Mixer::multiplier == levels[i].multiplier &&
                        uc_Mixer::shifter == levels[i].shifter && resumed(y) && journal[0] == '\0';
        test_support::check(ok, levels[i].name);
    }
}

void statisticsShowsASecondList() {
    pressReset();
    // Three Downs and A choose the fourth entry; the second A answers the list that it opens.
    play().tap(DOWN, 3).tap(A).tap(A);
    game->update();
    CHECK(resumed(y));
    // A pass that ended with the first A would return before the script's last release.
    CHECK(uc_System::millis() >= script.lastRelease(A));
}

// The four lines of the statistics list, as the prompt holds them afterwards.
bool lineIs(uc_Prompt* prompt, long index, const char* expected) {
    const char* line = prompt->options->get(index)->data;
    if (strcmp(line, expected) == 0) return true;
    test_support::print("  line: ");
    test_support::print(line);
    test_support::print("\n");
    return false;
}

// Reads the number between the label and a closing "KB": "Free RAM: 21KB" gives 21. A different
// label or ending gives -1, which no real figure can be.
long figureOf(uc_Prompt* prompt, long index, const char* label) {
    const char* line = prompt->options->get(index)->data;
    const size_t n = strlen(label);
    if (strncmp(line, label, n) != 0) return -1;
    long value = 0;
    const char* c = line + n;
    for (; *c >= '0' && *c <= '9'; ++c) value = value * 10 + (*c - '0');
    return strcmp(c, "KB") == 0 ? value : -1;
}

// The prompt's single option is only a start: statistics() leaves its own lines in the prompt, and
// the third one is read here.
long freeFigure() {
    uc_Prompt* prompt = newPrompt(1);
    play().tap(A);
    menu->statistics(prompt);
    return figureOf(prompt, 2, "Free RAM: ");
}

void statisticsLines() {
    uc_Prompt* prompt = newPrompt(1);
    // Collecting first keeps old garbage out of the first reading. The list itself takes memory
    // while it is built, so the free figure is checked against a range: the reading afterwards
    // gives the lower bound and the one before gives the upper.
    up_core::up_lang::uc_Object::__gc__();
    const long usedBefore = up_core::up_lang::__allocated_memory__;
    play().tap(A);
    menu->statistics(prompt);
    const long usedAfter = up_core::up_lang::__allocated_memory__;

    CHECK_EQUAL(prompt->options->length, 4);
    // No frame has been timed: frameTime still holds 64000.
    CHECK(lineIs(prompt, 0, "FPS: 1."));
    CHECK(lineIs(prompt, 1, "Total RAM: 32KB"));
    const long freeKB = figureOf(prompt, 2, "Free RAM: ");
    CHECK(freeKB >= (32768 - usedAfter) / 1024);
    CHECK(freeKB <= (32768 - usedBefore) / 1024);
    CHECK_EQUAL(figureOf(prompt, 3, "Code: "), long(__data_section_table[0] >> 10));

    // 2000 ms for 64 frames.
    const long frameTime = up_nivra::up_mode::uc_ScreenMode::frameTime;
    // 64 frames in 2000 ms make 64 * 1000 / 2000 = 32 frames per second.
    up_nivra::up_mode::uc_ScreenMode::frameTime = 2000;
    play().tap(A);
    menu->statistics(prompt);
    CHECK(lineIs(prompt, 0, "FPS: 32."));
    up_nivra::up_mode::uc_ScreenMode::frameTime = frameTime;

    // 8 KiB more in use shows as 8 KB less free (9 with the block's overhead).
    const long before = freeFigure();
    // The reference keeps the array alive if a collection runs before the second figure is taken.
    // Its 2048 elements of 4 bytes make 8192 bytes.
    const up_core::up_lang::__ref__<uc_Array<long, false>> held(new uc_Array<long, false>(2048));
    const long after = freeFigure();
    CHECK(before - after == 8 || before - after == 9);
}

// The bytes counted for what the statistics list makes before it reads the
// free memory: the list's array object, the first two lines and the third
// line's label, made here the same way and dropped again.
long bytesBeforeTheFreeFigure() {
    up_core::up_lang::uc_Object::__gc__();
    const long before = up_core::up_lang::__allocated_memory__;
    new uc_Prompt::OptionList(0);
    const SFixed framesPerSecond = SFixed(64000) / SFixed(up_nivra::up_mode::uc_ScreenMode::frameTime);
    *new uc_String("FPS: ") + framesPerSecond;
    const long totalKB = up_core::up_lang::uc_Runtime::_instance.get()->totalMemory() / 1024;
    *(*new uc_String("Total RAM: ") + totalKB) + *new uc_String("KB");
    new uc_String("Free RAM: ");
    return up_core::up_lang::__allocated_memory__ - before;
}

// The free figure with a block held that leaves `free` bytes uncounted at the
// moment the figure is read, or -1 when no block leaves exactly that many.
long freeFigureWhenReadAt(long free, long bytesBefore) {
    uc_Prompt* prompt = newPrompt(1);
    up_core::up_lang::uc_Object::__gc__();
    const long total = up_core::up_lang::uc_Runtime::_instance.get()->totalMemory();
    const long padding = total - up_core::up_lang::__allocated_memory__ - bytesBefore - free;
    const long counted = up_core::up_lang::__allocated_memory__;
    void* block = up_core::up_lang::allocate(std::size_t(padding));
    const bool exact = up_core::up_lang::__allocated_memory__ - counted == padding;
    play().tap(A);
    menu->statistics(prompt);
    const long figure = figureOf(prompt, 2, "Free RAM: ");
    up_core::up_lang::release(block);
    return exact ? figure : -1;
}

// The free figure counts the objects made for the list before it, the third
// line's label among them: with the memory left at that moment a few bytes
// either side of a KiB boundary, the figure falls on the right side.
void freeFigureIsReadAfterItsLabel() {
    const long bytesBefore = bytesBeforeTheFreeFigure();
    // A KiB boundary at least a KiB below what is free now.
    const long freeNow = up_core::up_lang::uc_Runtime::_instance.get()->freeMemory() - bytesBefore;
    const long boundaryKB = freeNow / 1024 - 1;
    const long boundary = boundaryKB * 1024;
    // The heap hands out blocks in steps of 8 bytes: one of the eight
    // amounts below the boundary, and one of those at or above it, is exact.
    long below = -1, above = -1;
    for (long d = 1; d <= 8 && below < 0; ++d) below = freeFigureWhenReadAt(boundary - d, bytesBefore);
    for (long d = 0; d < 8 && above < 0; ++d) above = freeFigureWhenReadAt(boundary + d, bytesBefore);
    CHECK_EQUAL(below, boundaryKB - 1);
    CHECK_EQUAL(above, boundaryKB);
}

} // namespace

int main() {
    uc_Button::A = new ScriptedButton(A);
    uc_Button::Up = new ScriptedButton(UP);
    uc_Button::Down = new ScriptedButton(DOWN);

    promptMovesAndAnswers();

    x = new JournalState('x');
    y = new JournalState('y');
    game = new uc_Game(up_nivra::up_font::uc_TIC80::font(), x);
    menu = game->menu;
    CHECK(menu != nullptr && menu->font == up_nivra::up_font::uc_TIC80::font() &&
          menu->resumeState == nullptr);
    hotKeyShowsTheMenuOverTheRunningState();
    hotKeyWhileAStateIsRequested();
    volumeChoicesSetTheGain();
    statisticsShowsASecondList();
    statisticsLines();
    freeFigureIsReadAfterItsLabel();
    test_support::finish();
}
