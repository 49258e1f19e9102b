#include "play_state.hpp"

#include "@NAME@_assets.hpp"
#include "framework/program.hpp"
#include "hardware/buttons.hpp"
#include "hardware/timekeeping.hpp"
#include "picture.hpp"
#include "runtime/string.hpp"
#include "runtime/type_ids.hpp"
#include "type_ids.hpp"

using up_core::up_lang::nullCheck;
using up_core::up_lang::uc_String;
using up_core::up_lang::uc_System;
using up_nivra::programScreen;
using up_nivra::up_input::uc_Button;
using up_nivra::up_mode::uc_Direct;

namespace {

constexpr long background = 0x0010; // dark blue
constexpr long radius = 6;
constexpr long stepMillis = 20; // the ball moves 2 pixels per step
constexpr long fieldTop = 40;   // the ball stays below the heading
// A pass never takes this long: a longer gap is the system menu, which has
// drawn over the screen while the state was not updated.
constexpr long menuGapMillis = 100;

// A's jingle: three rising notes, two ticks each.
constexpr up_nivra::up_sound::uc_Note jingleNotes[] = {{72, 2, 100}, {76, 2, 100}, {79, 2, 100}};
constexpr up_nivra::up_sound::uc_Pattern jingle = {jingleNotes, 3};
constexpr long jingleTickMillis = 40;

} // namespace

uc_PlayState::uc_PlayState(up_nivra::up_sound::uc_Voice* voice)
    : voice(voice), x(110), y(110), colour(0x07E0), lastMove(0), lastPass(0) {}

long uc_PlayState::__sizeof__() { return sizeof(uc_PlayState); }

bool uc_PlayState::__instanceof__(unsigned long id) {
    return id == program_type_id::PlayState || id == up_core::up_lang::type_id::State;
}

void uc_PlayState::__mark__(int mode) {
    if (!markSelf(mode)) return;
    shade(voice);
}

void uc_PlayState::init() {
    drawAll();
    lastMove = lastPass = uc_System::millis();
}

void uc_PlayState::drawAll() {
    uc_Direct& s = *nullCheck(programScreen.get());
    s.clear(background);
    drawPicture(s, up_assets::picture, 4, 4);
    s.setTextColor(0xFFFF);
    s.setTextPosition(SFixed(32), SFixed(10));
    s.print(new uc_String("@NAME@"));
    s.setTextPosition(SFixed(32), SFixed(22));
    s.print(new uc_String("Pad: move  A: jingle  B: colour"));
    drawBall(colour);
}

void uc_PlayState::drawBall(long ballColour) {
    nullCheck(programScreen.get())->fillCircle(x, y, radius, ballColour);
}

void uc_PlayState::update() {
    const long long now = uc_System::millis();
    if (now - lastPass > menuGapMillis) drawAll();
    lastPass = now;

    // Read every button on every pass: justPressed() remembers the level it saw.
    const bool jinglePressed = nullCheck(uc_Button::A.get())->justPressed();
    const bool colourPressed = nullCheck(uc_Button::B.get())->justPressed();
    if (jinglePressed) nullCheck(voice)->playPattern(jingle, jingleTickMillis, false);
    if (colourPressed) {
        colour = colour == 0x07E0 ? 0xF81F : 0x07E0;
        drawBall(colour);
    }

    if (now - lastMove < stepMillis) return;
    lastMove = now;
    long dx = 0, dy = 0;
    if (nullCheck(uc_Button::Left.get())->isPressed()) dx = -2;
    if (nullCheck(uc_Button::Right.get())->isPressed()) dx = 2;
    if (nullCheck(uc_Button::Up.get())->isPressed()) dy = -2;
    if (nullCheck(uc_Button::Down.get())->isPressed()) dy = 2;
    if (dx == 0 && dy == 0) return;
    uc_Direct& s = *nullCheck(programScreen.get());
    drawBall(background);
    x = x + dx < radius ? radius : x + dx > s.width() - 1 - radius ? s.width() - 1 - radius : x + dx;
    y = y + dy < fieldTop + radius         ? fieldTop + radius
        : y + dy > s.height() - 1 - radius ? s.height() - 1 - radius
                                           : y + dy;
    drawBall(colour);
}
