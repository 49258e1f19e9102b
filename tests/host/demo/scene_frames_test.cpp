// Every scene's field in the emulator, pixel for pixel against the picture the demo's
// rules give: B steps through the scenes, and one frame of each is taken from the panel
// after its last row is in and before the next stream begins, above the rows of the
// readout drawn over it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "emulator_run.hpp"
#include "reference_frame.hpp"

namespace {

constexpr uint32_t kRtcSeconds = 7;
constexpr double kRunMs = 700;
constexpr int kFieldPixels = reference::textRow * reference::width;

// One B press a scene, each longer than a frame and the next after two frames more.
const std::vector<std::string> kPresses = {"B@100-150", "B@200-250", "B@300-350", "B@400-450", "B@500-550"};

// A field frame in the trace: the cycle its first row began, its scene (the clears
// since the start's), and how many times the sources have moved for it.
struct FieldFrame {
    uint64_t start;
    int scene;
    int moves;
};

struct Streams {
    std::vector<FieldFrame> frames;
    std::vector<uint64_t> starts; // of every full-screen stream: field frames and clears
};

Streams streamsOf(const std::vector<std::string>& trace) {
    Streams streams;
    int clears = 0;
    for (const std::string& line : trace) {
        unsigned long long cycle;
        int x, y, count;
        if (std::sscanf(line.c_str(), "%llu pixels (%d,%d) x%d", &cycle, &x, &y, &count) != 4 || x != 0 ||
            y != 0)
            continue;
        if (count == reference::width * reference::height) {
            ++clears;
            streams.starts.push_back(cycle);
        } else if (count == reference::width) {
            streams.frames.push_back({cycle, clears - 1, int(streams.frames.size()) + 1});
            streams.starts.push_back(cycle);
        }
    }
    return streams;
}

TEST(SceneFrames, EveryScenesFieldIsDrawnPixelForPixel) {
    // The frames of the run and the cycles they end at: the run is deterministic, so a
    // second run with shots sees the same frames at the same cycles.
    const emulator_run::Result probe = emulator_run::run(
        {.image = IMAGE, .ms = kRunMs, .rtc = kRtcSeconds, .presses = kPresses, .traceLcd = true});
    ASSERT_EQ(probe.exitCode, 0);
    const Streams streams = streamsOf(probe.lcdTrace);
    auto firstAfter = [](const std::vector<uint64_t>& cycles, uint64_t cycle) -> std::optional<uint64_t> {
        for (uint64_t c : cycles)
            if (c > cycle) return c;
        return std::nullopt;
    };
    // The second frame of each scene (the first may follow a clear from partway), taken
    // halfway between its end and the next stream's start, in the readout's time.
    std::vector<FieldFrame> chosen;
    std::vector<double> shotTimes;
    for (int scene = 0; scene < 6; ++scene) {
        int seen = 0;
        for (const FieldFrame& f : streams.frames) {
            if (f.scene != scene || ++seen != 2) continue;
            const std::optional<uint64_t> end = firstAfter(probe.frames, f.start);
            const std::optional<uint64_t> next = end ? firstAfter(streams.starts, *end) : std::nullopt;
            if (!next) continue;
            chosen.push_back(f);
            shotTimes.push_back(emulator_run::millisecondsAt((*end + *next) / 2));
        }
    }
    ASSERT_EQ(chosen.size(), 6u) << "the run does not reach every scene";
    const std::vector<emulator_run::Panel> shots =
        emulator_run::run(
            {.image = IMAGE, .ms = kRunMs, .rtc = kRtcSeconds, .presses = kPresses, .shots = shotTimes})
            .shots;
    ASSERT_EQ(shots.size(), chosen.size());

    // The generator's state when the sources drew their directions (a clock reading at
    // the start, scrambled) is found from the scene-0 frame. Readings whose first draws
    // differ little can give the same scene-0 frame, so every such state is tried on
    // the other frames, and the one that explains most of them is reported on.
    auto wrongPixels = [&](uint32_t state, std::size_t i) {
        const std::vector<uint16_t> expected =
            reference::field(reference::sources(state, chosen[i].moves), chosen[i].scene);
        int wrong = 0;
        for (int p = 0; p < kFieldPixels; ++p) wrong += shots[i][p] != expected[p];
        return wrong;
    };
    std::vector<int> fewestWrong;
    ASSERT_EQ(chosen[0].scene, 0);
    for (const uint32_t state : reference::statesShowing(shots[0], chosen[0].moves, kRtcSeconds * 1000,
                                                         kRtcSeconds * 1000 + 200, 0)) {
        std::vector<int> wrong;
        for (std::size_t i = 1; i < chosen.size(); ++i) wrong.push_back(wrongPixels(state, i));
        if (fewestWrong.empty() || std::accumulate(wrong.begin(), wrong.end(), 0) <
                                       std::accumulate(fewestWrong.begin(), fewestWrong.end(), 0))
            fewestWrong = wrong;
    }
    ASSERT_FALSE(fewestWrong.empty()) << "no seed explains the scene-0 frame";
    for (std::size_t i = 1; i < chosen.size(); ++i)
        EXPECT_EQ(fewestWrong[i - 1], 0) << "scene " << chosen[i].scene << ": pixels that differ";
}

} // namespace
