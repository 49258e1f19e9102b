// The readout's frame-time text when it is longer than its place: it starts at
// x = 188; the glyph that crosses the screen's edge is clipped there, and the
// characters after it go on at the next text line, below the screen, where
// nothing of them is drawn. With the real-time clock at 7 s the first frame's
// time is the clock reading itself, "7xxx ms ", whose last characters wrap.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "emulator_run.hpp"
#include "reference_frame.hpp"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// What the LCD trace shows between the first field frame's last row and the
// next frame's first: the single pixels set, and the rows addressed.
struct Readout {
    Pixels pixels;
    std::vector<int> rows;
};

Readout firstReadout(const std::vector<std::string>& trace) {
    Readout readout;
    bool inReadout = false;
    int fieldFrames = 0;
    for (const std::string& line : trace) {
        int x, y, count;
        unsigned value;
        const std::size_t pixels = line.find(" pixels ");
        if (pixels != std::string::npos &&
            std::sscanf(line.c_str() + pixels, " pixels (%d,%d) x%d", &x, &y, &count) == 3) {
            if (count == reference::width && x == 0) {
                if (y == 0 && inReadout) break;
                if (y == reference::height - 1) inReadout = ++fieldFrames == 1;
            } else if (inReadout) {
                readout.pixels.insert({x, y});
            }
        } else if (inReadout && std::sscanf(line.c_str(), "%*u reg 0x20 = 0x%x", &value) == 1) {
            readout.rows.push_back(int(value));
        }
    }
    return readout;
}

// The pixels of `text` drawn from (x, y) as the reference draws them.
Pixels referenceText(int x, const std::string& text) {
    std::vector<uint16_t> frame(reference::width * reference::height, 0);
    reference::drawText(frame, x, reference::textRow, text.c_str(), 1);
    Pixels pixels;
    for (int i = 0; i < int(frame.size()); ++i)
        if (frame[i] != 0) pixels.insert({i % reference::width, i / reference::width});
    return pixels;
}

TEST(Readout, LongFrameTimeWrapsBelowTheScreenAndIsClipped) {
    const emulator_run::Result run =
        emulator_run::run({.image = IMAGE, .ms = 600, .rtc = 7, .traceLcd = true});
    ASSERT_EQ(run.exitCode, 0);
    const Readout readout = firstReadout(run.lcdTrace);
    ASSERT_FALSE(readout.pixels.empty()) << "no readout after the first frame";
    for (int row : readout.rows) EXPECT_LT(row, reference::height) << "an address below the screen was set";
    Pixels time, scene;
    for (const auto& [x, y] : readout.pixels) {
        EXPECT_GE(y, reference::textRow) << "a readout pixel at (" << x << "," << y << ")";
        EXPECT_LT(y, reference::height);
        EXPECT_LT(x, reference::width);
        (x >= reference::timeColumn ? time : scene).insert({x, y});
    }
    EXPECT_EQ(scene, referenceText(0, reference::sceneText(0))) << "nothing wrapped over the scene text";

    std::optional<int> shown;
    for (int ms = 7000; ms < 8000; ++ms)
        if (time == referenceText(reference::timeColumn, std::to_string(ms) + " ms ")) {
            EXPECT_FALSE(shown) << "the text is ambiguous";
            shown = ms;
        }
    ASSERT_TRUE(shown) << "no frame time explains the pixels right of x = 188";
    // Drawn from column 0, where it fits: the digits lie left of the edge,
    // and the last letter starts beyond it, so it goes to the next line.
    const std::string digits = std::to_string(*shown);
    Pixels letter = referenceText(0, digits + " ms"), upToIt = referenceText(0, digits + " m");
    for (const auto& pixel : upToIt) letter.erase(pixel);
    ASSERT_FALSE(letter.empty());
    EXPECT_GE(letter.begin()->first, reference::width - reference::timeColumn) << "the case does not wrap";
    EXPECT_LT(referenceText(0, digits).rbegin()->first, reference::width - reference::timeColumn);
}

} // namespace
