// The tile-and-sprite screen on the panel: each generated case of
// tests/tile_scenes.hpp drawn as one frame, case k at the time tile_scenes gives, so
// that a shot of the panel shows it. Then the screen's own checks,
// reported through semihosting once every case is on the panel and shot. Last,
// images drawn straight to the panel, in the slot after the last case.
#include "display/image_draw.hpp"
#include "display/tiles.hpp"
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
    CHECK_EQUAL(screen->colour(77), tile_scenes::paletteColour(77));
    test_support::finish();
}
