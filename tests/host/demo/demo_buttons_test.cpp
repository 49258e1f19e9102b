// The demo's buttons in the emulator: B steps through the six scenes and back,
// clearing the screen each time; A clears it and keeps the scene; the other
// buttons change nothing. The scene of
// every frame is read from the LCD trace: the pixels of the readout's scene
// text, set one by one after the frame's rows.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "emulator_run.hpp"
#include "reference_frame.hpp"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// What the trace shows of one pass of the demo: the clears before the frame,
// and the scene text drawn after it.
struct TracedFrame {
    int clearsBefore = 0;
    Pixels sceneText;
};

std::vector<TracedFrame> tracedFrames(const std::vector<std::string>& trace) {
    std::vector<TracedFrame> frames;
    int clears = 0;
    for (const std::string& line : trace) {
        int x, y, count;
        const std::size_t at = line.find(" pixels ");
        if (at == std::string::npos ||
            std::sscanf(line.c_str() + at, " pixels (%d,%d) x%d", &x, &y, &count) != 3)
            continue;
        if (count == reference::width * reference::height) {
            ++clears;
        } else if (count == reference::width && x == 0 && y == 0) {
            frames.push_back({clears, {}});
            clears = 0;
        } else if (count == 1 && !frames.empty() && y >= reference::textRow && x < reference::timeColumn) {
            frames.back().sceneText.insert({x, y});
        }
    }
    return frames;
}

// The scene whose readout text the pixels are, or -1.
int sceneOf(const Pixels& text) {
    for (int scene = 0; scene < 6; ++scene) {
        std::vector<uint16_t> blank(reference::width * reference::height, 0);
        reference::drawText(blank, 0, reference::textRow, reference::sceneText(scene).c_str(), 1);
        Pixels expected;
        for (int i = 0; i < int(blank.size()); ++i)
            if (blank[i] != 0 && i % reference::width < reference::timeColumn)
                expected.insert({i % reference::width, i / reference::width});
        if (expected == text) return scene;
    }
    return -1;
}

// A run of frames of one scene, and the clears before its first frame.
struct SceneRun {
    int scene;
    int clearsBefore;
    int frames;
};

std::vector<SceneRun> sceneRuns(const std::vector<TracedFrame>& frames) {
    std::vector<SceneRun> runs;
    for (const TracedFrame& f : frames) {
        const int scene = sceneOf(f.sceneText);
        if (runs.empty() || scene != runs.back().scene || f.clearsBefore != 0)
            runs.push_back({scene, f.clearsBefore, 0});
        ++runs.back().frames;
    }
    return runs;
}

TEST(DemoButtons, BStepsThroughTheScenesAndAClears) {
    // B twice; A held over several frames; B held as long; B three times
    // more, back to scene 0; A and B together.
    const std::vector<std::string> presses = {
        "B@300-380",   "B@500-580",   "A@700-850",   "B@1000-1400", "B@1600-1680",
        "B@1800-1880", "B@2000-2080", "A@2200-2280", "B@2200-2280",
    };
    const emulator_run::Result run =
        emulator_run::run({.image = IMAGE, .ms = 2500, .rtc = 7, .presses = presses, .traceLcd = true});
    ASSERT_EQ(run.exitCode, 0);
    std::vector<TracedFrame> frames = tracedFrames(run.lcdTrace);
    frames.pop_back(); // the run may end while a frame is drawn
    const std::vector<SceneRun> runs = sceneRuns(frames);

    // Scene, clears before it: the start clears once (init), every press of
    // A or B once however long it is held, A and B together twice.
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {1, 1}, {2, 1}, {2, 1}, {3, 1},
                                                       {4, 1}, {5, 1}, {0, 1}, {1, 2}};
    ASSERT_EQ(runs.size(), expected.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].scene, expected[i].first) << "run " << i;
        EXPECT_EQ(runs[i].clearsBefore, expected[i].second) << "run " << i;
        EXPECT_GE(runs[i].frames, 2) << "run " << i;
    }
    // B held for 400 ms stepped once: scene 3 lasts from that press to the
    // next, 600 ms.
    EXPECT_GE(runs[4].frames, 12);
}

// C, Up, Down, Left and Right, pressed alone, held, and together, leave the
// demo exactly as it runs untouched: the same LCD traffic at the same cycles.
TEST(DemoButtons, TheOtherButtonsChangeNothing) {
    const emulator_run::Request untouched{.image = IMAGE, .ms = 1200, .traceLcd = true};
    emulator_run::Request pressed = untouched;
    pressed.presses = {"C@200-280",  "Up@300-380",  "Down@400-480",  "Left@500-580",  "Right@600-680",
                       "C@700-1000", "Up@750-1000", "Down@800-1000", "Left@850-1000", "Right@900-1000"};
    const emulator_run::Result plain = emulator_run::run(untouched);
    const emulator_run::Result other = emulator_run::run(pressed);
    ASSERT_EQ(plain.exitCode, 0);
    ASSERT_EQ(other.exitCode, 0);
    ASSERT_GE(plain.frames.size(), 20u);
    EXPECT_EQ(other.frames, plain.frames);
    EXPECT_EQ(other.lcdTrace, plain.lcdTrace);
}

} // namespace
