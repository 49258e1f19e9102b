#include "play_state.hpp"

#include "@NAME@_assets.hpp"
#include "display/image_draw.hpp"
#include "framework/program.hpp"
#include "framework/save.hpp"
#include "runtime/string.hpp"
#include "runtime/type_ids.hpp"
#include "type_ids.hpp"

using up_core::up_lang::nullCheck;
using up_core::up_lang::uc_String;
using up_nivra::programScreen;
using up_nivra::up_input::uc_Key;
using up_nivra::up_mode::uc_Direct;
using up_nivra::up_save::uc_Save;

namespace {

constexpr long background = 0x0010; // dark blue
constexpr long radius = 6;
constexpr long step = 2;      // pixels a frame
constexpr long fieldTop = 44; // the ball stays below the heading
constexpr long targetRadius = 4;
constexpr long targetColour = 0xFFE0; // yellow
// Where the target shows, one place after another.
constexpr long targetPlaces[][2] = {{150, 110}, {40, 150}, {190, 60}, {70, 70}, {120, 160}};
constexpr long targetPlaceCount = sizeof targetPlaces / sizeof targetPlaces[0];

// The best score's save: one int32_t, layout version 1, under the program's name.
constexpr const char* saveName = "@NAME@";
constexpr unsigned long saveVersion = 1;

// The jingle of a catch and of A: three rising notes, two ticks each.
constexpr up_nivra::up_sound::uc_Note jingleNotes[] = {{72, 2, 100}, {76, 2, 100}, {79, 2, 100}};
constexpr up_nivra::up_sound::uc_Pattern jingle = {jingleNotes, 3};
constexpr long jingleTickMillis = 40;

long clamp(long v, long low, long high) { return v < low ? low : v > high ? high : v; }

} // namespace

uc_PlayState::uc_PlayState(up_nivra::up_sound::uc_Voice* voice)
    : voice(voice), x(110), y(110), colour(0x07E0), target(0), score(0), best(0) {}

long uc_PlayState::__sizeof__() { return sizeof(uc_PlayState); }

bool uc_PlayState::__instanceof__(unsigned long id) {
    return id == program_type_id::PlayState || id == up_core::up_lang::type_id::State;
}

void uc_PlayState::__mark__(int mode) {
    if (!markSelf(mode)) return;
    shade(voice);
}

void uc_PlayState::init() {
    int32_t saved;
    if (uc_Save::load(saveName, saveVersion, saved)) best = saved;
    drawAll();
}

void uc_PlayState::drawAll() {
    uc_Direct& s = *nullCheck(programScreen.get());
    s.clear(background);
    up_nivra::up_image::drawImage(up_assets::picture, 4, 4);
    s.setTextColor(0xFFFF);
    s.setTextPosition(SFixed(32), SFixed(10));
    s.print(new uc_String("@NAME@"));
    s.setTextPosition(SFixed(32), SFixed(22));
    s.print(new uc_String("Pad: catch  A: jingle  B: colour"));
    drawScore();
    drawTarget(targetColour);
    drawBall(colour);
}

void uc_PlayState::drawScore() {
    uc_Direct& s = *nullCheck(programScreen.get());
    s.fillRect(32, 32, s.width() - 32, 8, background);
    s.setTextColor(0xFFFF);
    s.setTextPosition(SFixed(32), SFixed(32));
    // print(long) draws the digits without making a string.
    s.print(new uc_String("Score "));
    s.print(score);
    s.print(new uc_String("  Best "));
    s.print(best);
}

void uc_PlayState::drawTarget(long fill) {
    nullCheck(programScreen.get())
        ->fillCircle(targetPlaces[target][0], targetPlaces[target][1], targetRadius, fill);
}

// The ball is on the target: a point, the jingle, the target's next place,
// and a new best score saved at once (a store takes a few milliseconds).
void uc_PlayState::caught() {
    score = score + 1;
    if (score > best) {
        best = score;
        const int32_t saved = int32_t(best);
        uc_Save::store(saveName, saveVersion, saved);
    }
    nullCheck(voice)->playPattern(jingle, jingleTickMillis, false);
    drawTarget(background);
    target = (target + 1) % targetPlaceCount;
    drawTarget(targetColour);
    drawScore();
}

void uc_PlayState::drawBall(long ballColour) {
    nullCheck(programScreen.get())->fillCircle(x, y, radius, ballColour);
}

void uc_PlayState::updateFrame(const up_nivra::uc_Frame& frame) {
    // The system menu draws over the screen while the state is not updated.
    if (frame.afterMenu) drawAll();

    // The frame's snapshot of the buttons: a press between two frames is
    // seen in the next one, and reading it twice gives the same answer.
    const up_nivra::up_input::uc_Input& input = frame.input;
    if (input.pressed(uc_Key::A)) nullCheck(voice)->playPattern(jingle, jingleTickMillis, false);
    if (input.pressed(uc_Key::B)) {
        colour = colour == 0x07E0 ? 0xF81F : 0x07E0;
        drawBall(colour);
    }

    const long dx = input.down(uc_Key::Left) ? -step : input.down(uc_Key::Right) ? step : 0;
    const long dy = input.down(uc_Key::Up) ? -step : input.down(uc_Key::Down) ? step : 0;
    if (dx == 0 && dy == 0) return;
    uc_Direct& s = *nullCheck(programScreen.get());
    drawBall(background);
    x = clamp(x + dx, radius, s.width() - 1 - radius);
    y = clamp(y + dy, fieldTop + radius, s.height() - 1 - radius);
    const long reach = radius + targetRadius;
    const long offX = x - targetPlaces[target][0], offY = y - targetPlaces[target][1];
    if (offX * offX + offY * offY <= reach * reach) caught();
    drawTarget(targetColour);
    drawBall(colour);
}
