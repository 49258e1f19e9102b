// The tile screen's test image in the emulator: the panel after each case's
// frame, every pixel against the palette colour the rules give it, and then
// images drawn straight to the panel.
#include <gtest/gtest.h>

#include "emulator_run.hpp"
#include "tests/tile_scenes.hpp"
#include "image_rules.hpp"
#include "tile_rules.hpp"

namespace {

// Shot k is compared with the scene that buildCase makes for the same k, so the shots must stay in
// the order of the cases.
TEST(TileScreen, EveryCaseOnThePanelPixelByPixel) {
    std::vector<double> shots;
    // The bound is inclusive: this asks for caseCount + 1 shots, the extra last one being the
    // screen of pictures checked after the case loop.
    for (long k = 0; k <= tile_scenes::caseCount; ++k)
        shots.push_back(double(tile_scenes::caseSpacingMs * k + tile_scenes::caseShownMs));
    const auto run =
        emulator_run::run({.image = TILE_SCREEN_IMAGE,
                           .ms = double(tile_scenes::caseSpacingMs * (tile_scenes::caseCount + 2)),
                           .shots = shots,
                           .options = {"--semihosting"}});
    // Both assertions stop the test before a shot is indexed; with fewer shots than requested,
    // run.shots[k] could read past the vector's end.
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.shots.size(), shots.size());
    for (long k = 0; k < tile_scenes::caseCount; ++k) {
        tile_scenes::Case c;
        tile_scenes::buildCase(k, c);
        long wrong = 0;
        std::string first;
        for (int y = 0; y < tile_rules::kHeight; ++y) {
            // Comes before the row's indexAt calls, since those read the layer that is handed over
            // here with the row's number.
            if (c.rasterScroll) tile_scenes::rasterScroll(c.layer, y);
            for (int x = 0; x < tile_rules::kWidth; ++x) {
                const unsigned index = tile_rules::indexAt(c.layer, c.sprites, c.text, x, y);
                // With raster scrolling, index 0 is expected in a colour that depends on the row;
                // every other index, and index 0 in the other cases, goes through the palette.
                const uint16_t expected = c.rasterScroll && index == 0 ? tile_scenes::rasterBackdrop(y)
                                                                       : tile_scenes::paletteColour(index);
                const uint16_t actual = run.shots[k][y * tile_rules::kWidth + x];
                // The increment runs only on a mismatch, so wrong counts all of them while first
                // keeps just the earliest in row order.
                if (actual != expected && wrong++ == 0) {
                    first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(actual) +
                            " against " + std::to_string(expected);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "case " << k << " (" << c.name << "), first at " << first;
    }
    // The pictures over the cleared screen: the last drawn over the others.
    const emulator_run::Panel& panel = run.shots.back();
    long wrong = 0;
    for (long y = 0; y < tile_rules::kHeight; ++y) {
        for (long x = 0; x < tile_rules::kWidth; ++x) {
            uint16_t expected = tile_scenes::pictureBackground;
            for (const tile_scenes::PicturePlacement& p : tile_scenes::picturePlacements) {
                // Bit 0 and bit 1 of mirror become two separate flags: 1 sets the first, 2 the
                // second, 3 both.
                const image_rules::Placement at{p.x, p.y, p.frame, (p.mirror & 1) != 0, (p.mirror & 2) != 0};
                // An empty result leaves the colour of an earlier placement or the background; a
                // later placement that has a colour here replaces it.
                if (auto c = image_rules::colourAt(tile_scenes::pictures[p.sheet], at, x, y)) expected = *c;
            }
            wrong += panel[y * tile_rules::kWidth + x] != expected;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels of the pictures on the Direct screen";
}

} // namespace
