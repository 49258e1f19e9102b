#include "snake/title_state.hpp"

#include "display/image_draw.hpp"
#include "framework/game.hpp"
#include "framework/program.hpp"
#include "framework/save.hpp"
#include "runtime/string.hpp"
#include "runtime/type_ids.hpp"
#include "snake/board.hpp"
#include "snake/play_state.hpp"
#include "snake/sounds.hpp"
#include "snake/type_ids.hpp"
#include "snake_assets.hpp"

namespace type_id = up_core::up_lang::type_id;

using up_core::up_lang::nullCheck;
using up_core::up_lang::uc_String;
using up_nivra::programScreen;
using up_nivra::up_input::uc_Key;
using up_nivra::up_mode::uc_Direct;
using up_nivra::up_save::uc_Save;

namespace {

// The picture's top-left: the name's blocks from (23, 30), the food above.
constexpr long nameLeft = 23;
constexpr long nameTop = 18;
constexpr long promptTop = 100;
constexpr int64_t blinkMicros = 400000;
// The best score's save: one int32_t.
constexpr const char* saveName = "snake";
constexpr unsigned long saveVersion = 1;

} // namespace

uc_TitleState::uc_TitleState(up_nivra::up_sound::uc_Voice* melody, up_nivra::up_sound::uc_Voice* bass)
    : play(nullptr), melody(melody), bass(bass), best(0), last(0), clock(0), shownAt(0), blinkOn(false) {
    int32_t saved;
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
    clock = 0;
    draw();
    nullCheck(melody)->playPattern(sounds::titleMelody, sounds::tickMillis, false);
    nullCheck(bass)->playPattern(sounds::titleBass, sounds::tickMillis, false);
}

void uc_TitleState::updateFrame(const up_nivra::uc_Frame& frame) {
    clock += int64_t(frame.elapsedMicros);
    if (frame.afterMenu) draw();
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
    if (score <= best) return;
    best = score;
    const int32_t saved = int32_t(best);
    uc_Save::store(saveName, saveVersion, saved);
}

void uc_TitleState::draw() {
    uc_Direct& s = *nullCheck(programScreen.get());
    s.clear(0);
    up_nivra::up_image::drawImage(up_assets::name, nameLeft, nameTop);
    board::printCentred(s, new uc_String("Arrows steer the snake to the food."), 130, board::text);
    board::printCentred(s, new uc_String("Reset opens the menu."), 140, board::text);
    uc_String* scores = *(*(*new uc_String("Best ") + best) + *new uc_String("    Last ")) + last;
    board::printCentred(s, scores, 160, board::highlight);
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
