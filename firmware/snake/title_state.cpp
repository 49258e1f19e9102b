/*
 * Runs the title screen on a clock that counts frame time. The constructor loads the saved best
 * score; init restarts the clock, draws the screen and starts both voices. Each frame then
 * advances the clock, redraws after the menu, toggles the prompt when its phase changes, and on A
 * silences the voices and hands over to `play`. A finished game reports through gameOver, whose
 * scores show at the next full draw.
 */
#include "snake/title_state.hpp"

#include "framework/game.hpp"
#include "framework/program.hpp"
#include "framework/save.hpp"
#include "runtime/string.hpp"
#include "runtime/type_ids.hpp"
#include "snake/board.hpp"
#include "snake/play_state.hpp"
#include "snake/sounds.hpp"
#include "snake/type_ids.hpp"

namespace type_id = up_core::up_lang::type_id;

using up_core::up_lang::nullCheck;
using up_core::up_lang::uc_String;
using up_nivra::programScreen;
using up_nivra::up_input::uc_Key;
using up_nivra::up_mode::uc_Direct;
using up_nivra::up_save::uc_Save;

namespace {

// The block letters of the name, five rows of five blocks each, bit 4 the left.
constexpr uint8_t letters[5][5] = {
    {0b01111, 0b10000, 0b01110, 0b00001, 0b11110}, // S
    {0b10001, 0b11001, 0b10101, 0b10011, 0b10001}, // N
    {0b01110, 0b10001, 0b11111, 0b10001, 0b10001}, // A
    {0b10001, 0b10010, 0b11100, 0b10010, 0b10001}, // K
    {0b11111, 0b10000, 0b11110, 0b10000, 0b11111}, // E
};
constexpr long block = 6;
constexpr long letterAdvance = 6 * block;
// Centres the name on 220 pixels: five letters less the last gap take 5 * 36 - 6 = 174, leaving
// (220 - 174) / 2 = 23 at the left.
constexpr long nameLeft = (220 - 5 * letterAdvance + block) / 2;
constexpr long nameTop = 30;
constexpr long promptTop = 100;
constexpr int64_t blinkMicros = 400000;
// The best score's save: one int32_t.
constexpr const char* saveName = "snake";
constexpr unsigned long saveVersion = 1;

void drawName(uc_Direct& s) {
    for (long letter = 0; letter < 5; ++letter) {
        for (long row = 0; row < 5; ++row) {
            for (long column = 0; column < 5; ++column) {
                if ((letters[letter][row] >> (4 - column) & 1) == 0) continue;
                // The top right block of the S takes the head's colour, so the letter reads as a
                // snake.
                const long colour = letter == 0 && row == 0 && column == 4 ? board::head : board::body;
                s.fillRect(nameLeft + letter * letterAdvance + column * block, nameTop + row * block,
                           block - 1, block - 1, colour);
            }
        }
    }
}

} // namespace

// `play` starts null and has to be set before A is pressed.
uc_TitleState::uc_TitleState(up_nivra::up_sound::uc_Voice* melody, up_nivra::up_sound::uc_Voice* bass)
    : play(nullptr), melody(melody), bass(bass), best(0), last(0), clock(0), shownAt(0), blinkOn(false) {
    int32_t saved;
    // `saved` is read only after a successful load; otherwise the best score stays 0.
    if (uc_Save::load(saveName, saveVersion, saved)) best = saved;
}

long uc_TitleState::__sizeof__() { return sizeof(uc_TitleState); }

bool uc_TitleState::__instanceof__(unsigned long id) {
    return id == snake_type_id::TitleState || id == type_id::State;
}

void uc_TitleState::__mark__(int mode) {
    if (!markSelf(mode)) return;
    shade(play);
    shade(melody);
    shade(bass);
}

void uc_TitleState::init() {
    // Reset before draw(), which copies the clock into `shownAt`.
    clock = 0;
    draw();
    nullCheck(melody)->playPattern(sounds::titleMelody, sounds::tickMillis, false);
    nullCheck(bass)->playPattern(sounds::titleBass, sounds::tickMillis, false);
}

void uc_TitleState::updateFrame(const up_nivra::uc_Frame& frame) {
    clock += int64_t(frame.elapsedMicros);
    if (frame.afterMenu) draw();
    // Even phases show the prompt: 399999 microseconds after drawing gives 0, on; 400000 gives 1,
    // off.
    const bool on = (clock - shownAt) / blinkMicros % 2 == 0;
    if (on != blinkOn) {
        blinkOn = on;
        drawPrompt();
    }
    if (frame.input.pressed(uc_Key::A)) {
        nullCheck(melody)->stop();
        nullCheck(bass)->stop();
        nullCheck(up_nivra::uc_Game::instance.get())->setState(play);
    }
}

void uc_TitleState::gameOver(long score) {
    last = score;
    // A score equal to the best changes only `last` and writes no save.
    if (score <= best) return;
    best = score;
    const int32_t saved = int32_t(best);
    uc_Save::store(saveName, saveVersion, saved);
}

void uc_TitleState::draw() {
    uc_Direct& s = *nullCheck(programScreen.get());
    s.clear(0);
    drawName(s);
    s.fillCircle(nameLeft + 5 * letterAdvance - block + 8, nameTop - 8, 4, board::food);
    board::printCentred(s, new uc_String("Arrows steer the snake to the food."), 130, board::text);
    board::printCentred(s, new uc_String("Reset opens the menu."), 140, board::text);
    // Each + yields a pointer, so it is dereferenced before the next one; otherwise adding a
    // number would move the pointer.
    uc_String* scores = *(*(*new uc_String("Best ") + best) + *new uc_String("    Last ")) + last;
    board::printCentred(s, scores, 160, board::highlight);
    // Set first, since drawPrompt() chooses between text and blank by it.
    blinkOn = true;
    drawPrompt();
    shownAt = clock;
}

void uc_TitleState::drawPrompt() {
    uc_Direct& s = *nullCheck(programScreen.get());
    if (blinkOn) {
        board::printCentred(s, new uc_String("Press A to play"), promptTop, board::highlight);
    } else {
        s.fillRect(0, promptTop, s.width(), s.textHeight(), 0);
    }
}
