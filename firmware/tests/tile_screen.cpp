// The tile-and-sprite screen on the panel: each generated case of
// tests/tile_scenes.hpp drawn as one frame, case k at the time tile_scenes gives, so
// that a shot of the panel shows it. Then the screen's own checks,
// reported through semihosting once every case is on the panel and shot. Last,
// images drawn straight to the panel, in the slot after the last case.
#include "display/image_draw.hpp"
#include "display/tiles.hpp"
#include "runtime/string.hpp"
#include "hardware/timekeeping.hpp"
#include "tests/support/check.hpp"
#include "tests/tile_scenes.hpp"

using up_core::up_lang::uc_System;
using up_nivra::up_mode::uc_Tiles;

namespace {

void rasterHook(uc_Tiles& screen, long y) {
    tile_scenes::rasterScroll(screen.layer, y);
    screen.setColour(0, tile_scenes::rasterBackdrop(y));
}

// Waits until ms milliseconds after the first call.
void waitUntil(long ms) {
    static const long long start = uc_System::millis();
    while (uc_System::millis() - start < ms) {}
}

// An image's palette from entry 250 on: what lies past 255 is dropped, not
// wrapped round to entry 0; indices out of range are ignored.
void checkPalette(uc_Tiles& screen) {
    const up_nivra::up_image::uc_Image& image = tile_scenes::pictures[1]; // 16 colours
    screen.setColour(0, 0x1234);
    screen.loadPalette(image, 250);
    for (long i = 0; i < 6; ++i) CHECK_EQUAL(screen.colour(250 + i), long(image.palette[i]));
    CHECK_EQUAL(screen.colour(0), 0x1234);
    screen.setColour(256, 0xFFFF);
    screen.setColour(-1, 0xFFFF);
    CHECK_EQUAL(screen.colour(256), 0);
    CHECK_EQUAL(screen.colour(255), long(image.palette[5]));
}

// A text line's string, held by nothing but the screen, lives through a
// collection: its characters are still the line's after new strings have
// taken the heap's free blocks.
void checkTextKeepsItsString(uc_Tiles& screen) {
    using up_core::up_lang::uc_String;
    screen.setText(0, *new uc_String("Score ") + 1234L, 4, 4, 1);
    up_core::up_lang::uc_Object::__gc__();
    for (long i = 0; i < 8; ++i) *new uc_String("Other ") + 5678L;
    const char* text = screen.text[0].text;
    CHECK(text != nullptr && text[0] == 'S' && text[6] == '1' && text[9] == '4' && text[10] == '\0');
}

} // namespace

int main() {
    waitUntil(0);
    uc_Tiles* screen = new uc_Tiles();
    CHECK(screen->sprite(64) == nullptr && screen->sprite(-1) == nullptr);
    for (long k = 0; k < tile_scenes::caseCount; ++k) {
        tile_scenes::Case c;
        tile_scenes::buildCase(k, c);
        for (long i = 0; i < 256; ++i) screen->setColour(i, tile_scenes::paletteColour(i));
        screen->layer = c.layer;
        for (long i = 0; i < up_nivra::up_mode::spriteSlots; ++i) *screen->sprite(i) = c.sprites[i];
        for (long i = 0; i < up_nivra::up_mode::textLineSlots; ++i) screen->text[i] = c.text[i];
        screen->setRowHook(c.rasterScroll ? rasterHook : nullptr);
        waitUntil(tile_scenes::caseSpacingMs * k + 10);
        screen->drawFrame();
    }
    // Then the pictures straight on the panel, over a cleared screen.
    waitUntil(tile_scenes::caseSpacingMs * tile_scenes::caseCount + 10);
    screen->clear(tile_scenes::pictureBackground);
    for (const tile_scenes::PicturePlacement& p : tile_scenes::picturePlacements) {
        up_nivra::up_image::drawImage(tile_scenes::pictures[p.sheet], p.x, p.y, p.frame, p.mirror);
    }
    waitUntil(tile_scenes::caseSpacingMs * (tile_scenes::caseCount + 1));
    checkPalette(*screen);
    checkTextKeepsItsString(*screen);
    test_support::finish();
}
