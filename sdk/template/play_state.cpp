#include "play_state.hpp"

#include "chime.hpp"
#include "display/image.hpp"
#include "framework/program.hpp"
#include "hardware/buttons.hpp"
#include "hardware/timekeeping.hpp"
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

// A 16 x 16 picture of four colours, two bits a pixel.
constexpr uint16_t picturePalette[] = {0x0010, 0xFFFF, 0xF800, 0xFFE0};
constexpr uint8_t picturePixels[] = {
    0x00, 0x55, 0x55, 0x00, 0x01, 0x55, 0x55, 0x40, 0x05, 0xAA, 0xAA, 0x50, 0x16, 0xAA, 0xAA, 0x94,
    0x5A, 0xFA, 0xAF, 0xA5, 0x5A, 0xFA, 0xAF, 0xA5, 0x5A, 0xAA, 0xAA, 0xA5, 0x5A, 0xAA, 0xAA, 0xA5,
    0x5A, 0xAA, 0xAA, 0xA5, 0x5A, 0xFA, 0xAF, 0xA5, 0x5A, 0xBF, 0xFE, 0xA5, 0x5A, 0xAF, 0xFA, 0xA5,
    0x16, 0xAA, 0xAA, 0x94, 0x05, 0xAA, 0xAA, 0x50, 0x01, 0x55, 0x55, 0x40, 0x00, 0x55, 0x55, 0x00,
};
constexpr up_nivra::up_image::uc_Image picture = {16, 16, 1, 2, 0, 0, 4, picturePalette, picturePixels};

// Draws an indexed picture pixel by pixel, its top left corner at (left, top).
void drawPicture(uc_Direct& s, const up_nivra::up_image::uc_Image& image, long left, long top) {
    const uint32_t perByte = 8 / image.bitsPerPixel;
    const uint32_t mask = (1u << image.bitsPerPixel) - 1;
    for (uint32_t row = 0; row < image.height; ++row) {
        const uint8_t* bytes = image.pixels + row * image.rowBytes();
        for (uint32_t column = 0; column < image.width; ++column) {
            const uint32_t shift = (perByte - 1 - column % perByte) * image.bitsPerPixel;
            const uint32_t index = bytes[column / perByte] >> shift & mask;
            s.setPixel(left + column, top + row, image.palette[index]);
        }
    }
}

} // namespace

uc_PlayState::uc_PlayState(uc_Chime* chime)
    : chime(chime), x(110), y(110), colour(0x07E0), lastMove(0), lastPass(0) {}

long uc_PlayState::__sizeof__() { return sizeof(uc_PlayState); }

bool uc_PlayState::__instanceof__(unsigned long id) {
    return id == program_type_id::PlayState || id == up_core::up_lang::type_id::State;
}

void uc_PlayState::__mark__(int mode) {
    if (!markSelf(mode)) return;
    shade(chime);
}

void uc_PlayState::init() {
    drawAll();
    lastMove = lastPass = uc_System::millis();
}

void uc_PlayState::drawAll() {
    uc_Direct& s = *nullCheck(programScreen.get());
    s.clear(background);
    drawPicture(s, picture, 8, 8);
    s.setTextColor(0xFFFF);
    s.setTextPosition(SFixed(32), SFixed(10));
    s.print(new uc_String("@NAME@"));
    s.setTextPosition(SFixed(32), SFixed(22));
    s.print(new uc_String("Pad: move  A: chime  B: colour"));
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
    const bool chimePressed = nullCheck(uc_Button::A.get())->justPressed();
    const bool colourPressed = nullCheck(uc_Button::B.get())->justPressed();
    if (chimePressed) nullCheck(chime)->play();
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
