/*
 * Plays one game of snake: updateFrame adds up elapsed time, reads the arrows and calls step when
 * a move is due. body is a ring of cell numbers whose newest entry is at index head; the last
 * length entries are the snake, and covered holds 1 for the cells it lies on, so step changes both
 * together. Moves repaint just the cells they touch, while redraw rebuilds the picture from this
 * state. init has to run before the first frame, as the constructor leaves the snake without
 * cells.
 */
#include "snake/play_state.hpp"

#include "framework/game.hpp"
#include "framework/program.hpp"
#include "runtime/math.hpp"
#include "runtime/string.hpp"
#include "runtime/type_ids.hpp"
#include "snake/board.hpp"
#include "snake/rules.hpp"
#include "snake/sounds.hpp"
#include "snake/title_state.hpp"
#include "snake/type_ids.hpp"

namespace type_id = up_core::up_lang::type_id;

using up_core::up_lang::nullCheck;
using up_core::up_lang::uc_Math;
using up_core::up_lang::uc_String;
using up_nivra::programScreen;
using up_nivra::up_input::uc_Key;
using up_nivra::up_mode::uc_Direct;

namespace {

constexpr long startLength = 3;
constexpr long growthPerFood = 2;
constexpr long slowestStepMillis = 150;
constexpr long fastestStepMillis = 60;
constexpr long speedUpPerFood = 5;
constexpr int64_t gameOverMicros = 2000000;

} // namespace

uc_PlayState::uc_PlayState(uc_TitleState* title, up_nivra::up_sound::uc_Voice* effects)
    : title(title), effects(effects), body(nullptr), covered(nullptr), head(0), length(0), growth(0), dx(0),
      dy(0), turnX(0), turnY(0), foodCell(0), score(0), clock(0), nextStep(0), endTime(0) {
    // Either allocation may start a collection that marks this object, so both array references
    // are null beforehand and shade skips them.
    body = new uc_Array<short, false>(board::cells);
    covered = new uc_Array<signed char, false>(board::cells);
}

long uc_PlayState::__sizeof__() { return sizeof(uc_PlayState); }

bool uc_PlayState::__instanceof__(unsigned long id) {
    return id == snake_type_id::PlayState || id == type_id::State;
}

void uc_PlayState::__mark__(int mode) {
    if (!markSelf(mode)) return;
    shade(title);
    shade(effects);
    shade(body);
    shade(covered);
}

// A new game: the snake in the middle of the field heading right, the score 0.
void uc_PlayState::init() {
    uc_Array<short, false>& cells = *nullCheck(body);
    uc_Array<signed char, false>& taken = *nullCheck(covered);
    for (long i = 0; i < board::cells; ++i) taken[i] = 0;
    length = startLength;
    head = length - 1;
    for (long i = 0; i < length; ++i) {
        // With 27 columns and 20 rows this gives columns 11, 12 and 13 of row 10: cells 281 to
        // 283, tail first.
        const long cell = board::cellAt(board::columns / 2 - (length - 1) + i, board::rows / 2);
        cells[i] = short(cell);
        taken[cell] = 1;
    }
    dx = turnX = 1;
    dy = turnY = 0;
    growth = 0;
    score = 0;
    endTime = 0;
    // The food is chosen once the snake's flags are set, and before redraw, which paints foodCell.
    placeFood();
    redraw();
    clock = 0;
    nextStep = stepMillis() * 1000;
    sounds::start(*nullCheck(effects));
}

void uc_PlayState::updateFrame(const up_nivra::uc_Frame& frame) {
    clock += int64_t(frame.elapsedMicros);
    if (frame.afterMenu) redraw();
    // Zero means the game is still on. A crash comes from a step, and the first step waits for
    // 150000 microseconds, so a real end time is not zero.
    if (endTime != 0) {
        if (clock - endTime >= gameOverMicros) {
            nullCheck(title)->gameOver(score);
            nullCheck(up_nivra::uc_Game::instance.get())->setState(title);
        }
        return;
    }
    readTurn(frame.input);
    if (clock >= nextStep) {
        // Counted from the time the step was due, not from clock, so a late frame does not slow
        // the game: due at 150000 and run at 160000, the next is still due at 300000.
        nextStep += stepMillis() * 1000;
        step();
    }
}

// The latest arrow pressed, unless it would turn the snake back on itself.
void uc_PlayState::readTurn(const up_nivra::up_input::uc_Input& input) {
    struct Arrow {
        uc_Key key;
        long x, y;
    };
    const Arrow arrows[] = {
        {uc_Key::Up, 0, -1}, {uc_Key::Down, 0, 1}, {uc_Key::Left, -1, 0}, {uc_Key::Right, 1, 0}};
    for (const Arrow& a : arrows) {
        // Compared with the last step's direction, not the pending turn: moving right, a press of
        // Up and then Left before the next step keeps Up, as Left would still reverse the snake.
        if (input.pressed(a.key) && (a.x != -dx || a.y != -dy)) {
            turnX = a.x;
            turnY = a.y;
        }
    }
}

void uc_PlayState::step() {
    uc_Direct& s = *nullCheck(programScreen.get());
    uc_Array<short, false>& cells = *nullCheck(body);
    uc_Array<signed char, false>& taken = *nullCheck(covered);
    dx = turnX;
    dy = turnY;
    const long from = cells[head];
    // Adding cells keeps the remainder from going negative: head 0 and length 3 give index 538.
    const long tail = cells[(head - length + 1 + board::cells) % board::cells];
    // The tail moves on in the same step, unless the snake is growing.
    const bool leavesTail = growth == 0;
    const long to = rules::stepTo(taken.data, from, dx, dy, tail, leavesTail);
    // A negative result ends the game before the ring, the flags or the picture change.
    if (to < 0) return end();

    // The tail is cleared before the head is entered; the other way round, a head moving into the
    // cell just left would lose its flag and its colour.
    if (leavesTail) {
        taken[tail] = 0;
        board::fillCell(s, tail, board::background);
    } else {
        --growth;
        // The head index and length both grow by one, so the tail index stays where it is.
        ++length;
    }
    board::fillCell(s, from, board::body);
    head = (head + 1) % board::cells;
    cells[head] = short(to);
    taken[to] = 1;
    board::fillCell(s, to, board::head);

    if (to == foodCell) {
        ++score;
        growth += growthPerFood;
        sounds::eat(*nullCheck(effects));
        drawScore();
        // Comes after the new head's flag and the added growth, since placeFood passes both to the
        // choice of cell.
        placeFood();
    }
}

// Food on a free cell, unless the grown snake would fill the field.
void uc_PlayState::placeFood() {
    const long cell = rules::foodCell(nullCheck(covered)->data, length, growth, uc_Math::random);
    if (cell < 0) return;
    foodCell = cell;
    board::drawFood(*nullCheck(programScreen.get()), foodCell);
}

void uc_PlayState::redraw() {
    uc_Direct& s = *nullCheck(programScreen.get());
    uc_Array<short, false>& cells = *nullCheck(body);
    board::drawField(s);
    for (long i = 0; i < length; ++i) {
        // Walks back from the head, so i = 0 is the newest cell.
        const long cell = cells[(head - i + board::cells) % board::cells];
        board::fillCell(s, cell, i == 0 ? board::head : board::body);
    }
    board::drawFood(s, foodCell);
    drawScore();
    // Painted last, as the box lies over the field.
    if (endTime != 0) drawGameOver();
}

void uc_PlayState::drawScore() {
    uc_Direct& s = *nullCheck(programScreen.get());
    s.fillRect(0, 0, s.width(), board::barHeight, board::bar);
    s.setTextColor(board::text);
    s.setTextPosition(SFixed(board::left), SFixed(3));
    s.print(*new uc_String("Score ") + score);
    // The best score counts this game's as soon as it is higher.
    const long before = nullCheck(title)->best;
    uc_String* best = *new uc_String("Best ") + (score > before ? score : before);
    s.setTextPosition(SFixed(s.width() - board::left - s.textWidth(best)), SFixed(3));
    s.print(best);
}

void uc_PlayState::end() {
    endTime = clock;
    sounds::crash(*nullCheck(effects));
    drawGameOver();
}

void uc_PlayState::drawGameOver() {
    uc_Direct& s = *nullCheck(programScreen.get());
    s.fillRect(50, 74, 120, 28, board::bar);
    s.drawRect(50, 74, 120, 28, board::highlight);
    board::printCentred(s, new uc_String("GAME OVER"), 80, board::highlight);
    board::printCentred(s, *new uc_String("Score ") + score, 91, board::text);
}

long uc_PlayState::stepMillis() const {
    // Score 10 gives 100 ms; from score 18 on the step stays at 60 ms.
    const long millis = slowestStepMillis - speedUpPerFood * score;
    return millis > fastestStepMillis ? millis : fastestStepMillis;
}
