// The tile screen's test image in the emulator: the panel after each case's
// frame, every pixel against the palette colour the rules give it.
#include <gtest/gtest.h>

#include "emulator_run.hpp"
#include "tests/tile_scenes.hpp"
#include "tile_rules.hpp"

namespace {

TEST(TileScreen, EveryCaseOnThePanelPixelByPixel) {
    std::vector<double> shots;
    for (long k = 0; k < tile_scenes::caseCount; ++k) shots.push_back(double(tile_scenes::caseSpacingMs * k + tile_scenes::caseShownMs));
    const auto run = emulator_run::run({.image = TILE_SCREEN_IMAGE,
                                        .ms = double(tile_scenes::caseSpacingMs * (tile_scenes::caseCount + 1)),
                                        .shots = shots,
                                        .options = {"--semihosting"}});
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.shots.size(), shots.size());
    for (long k = 0; k < tile_scenes::caseCount; ++k) {
        tile_scenes::Case c;
        tile_scenes::buildCase(k, c);
        long wrong = 0;
        std::string first;
        for (int y = 0; y < tile_rules::kHeight; ++y) {
            if (c.rasterScroll) tile_scenes::rasterScroll(c.layer, y);
            for (int x = 0; x < tile_rules::kWidth; ++x) {
                const uint16_t expected =
                    tile_scenes::paletteColour(tile_rules::indexAt(c.layer, c.sprites, c.text, x, y));
                const uint16_t actual = run.shots[k][y * tile_rules::kWidth + x];
                if (actual != expected && wrong++ == 0) {
                    first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(actual) +
                            " against " + std::to_string(expected);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "case " << k << " (" << c.name << "), first at " << first;
    }
}

} // namespace
