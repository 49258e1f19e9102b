// The demo image running in the emulator, compared with the picture that the demo's
// rules give, worked out on the host.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "emulator_run.hpp"
#include "reference_frame.hpp"

namespace {

using emulator_run::millisecondsAt;

constexpr uint32_t kRtcSeconds = 7;
constexpr uint32_t kBootMilliseconds = kRtcSeconds * 1000;
constexpr int kPixels = reference::width * reference::height;
constexpr int kTextRow = reference::textRow;

using Frame = std::vector<uint16_t>;

// A panel caught while a frame is streamed holds the new frame's pixels up to some place
// in stream order and what was there before from that place on. The place, or nothing if
// the panel is not such a mix.
std::optional<int> streamedUpTo(const Frame& panel, const Frame& incoming, const Frame& before) {
    int place = 0;
    while (place < kPixels && panel[place] == incoming[place]) ++place;
    for (int i = place; i < kPixels; ++i)
        if (panel[i] != before[i]) return std::nullopt;
    return place;
}

Frame withReadout(Frame field, int scene, uint32_t frameTime, uint16_t colour) {
    reference::drawText(field, 0, kTextRow, reference::sceneText(scene).c_str(), colour);
    reference::drawText(field, reference::timeColumn, kTextRow, (std::to_string(frameTime) + " ms ").c_str(),
                        colour);
    return field;
}

bool sameTextRows(const Frame& a, const Frame& b) {
    return std::equal(a.begin() + kTextRow * reference::width, a.end(),
                      b.begin() + kTextRow * reference::width);
}

// The frame time shown over `field` in the panel's text rows, among `from` … `from + span`.
std::optional<uint32_t> shownFrameTime(const Frame& panel, const Frame& field, int scene, uint16_t colour,
                                       uint32_t from, uint32_t span) {
    std::optional<uint32_t> shown;
    for (uint32_t t = from; t < from + span; ++t)
        if (sameTextRows(panel, withReadout(field, scene, t, colour))) {
            if (shown) return std::nullopt; // ambiguous
            shown = t;
        }
    return shown;
}

class DemoBoot : public testing::Test {
protected:
    // One run that learns when the frames end, and one that takes the panel at chosen
    // moments of the first frames: the emulator is deterministic, so the frames end at
    // the same cycles in both.
    static void SetUpTestSuite() {
        const emulator_run::Result probe = emulator_run::run({.image = IMAGE, .ms = 600, .rtc = kRtcSeconds});
        ASSERT_EQ(probe.exitCode, 0);
        // The first full-screen sweep is the clear of the demo's start; the field frames follow.
        ASSERT_GE(probe.frames.size(), 4u) << "the demo draws fewer than three frames in 600 ms";
        frames = probe.frames;
        const double first = millisecondsAt(frames[1]), second = millisecondsAt(frames[2]);
        const double third = millisecondsAt(frames[3]), period = second - first;
        // The first frame streams during about one period before it ends; the readout
        // over the bottom rows takes a few per cent of a period after each frame.
        for (double share : {0.6, 0.3, 0.1}) duringFirst.push_back(std::floor(first - share * period));
        for (double share : {0.3, 0.5, 0.7}) duringSecond.push_back(std::ceil(first + share * period));
        duringThird = std::ceil(second + 0.3 * (third - second));
        std::vector<double> times = duringFirst;
        times.insert(times.end(), duringSecond.begin(), duringSecond.end());
        times.push_back(duringThird);
        shots = emulator_run::run({.image = IMAGE, .ms = duringThird + 1, .rtc = kRtcSeconds, .shots = times})
                    .shots;
        // The generator's state when the sources drew their directions: seeded with the
        // clock at the demo's start (the real-time clock's seconds plus the milliseconds
        // since start-up), scrambled. Found as a clock reading between the clear of the
        // demo's start and the first frame whose sources give the first frame the panel
        // shows near the bottom of the field. (Different readings that give the same
        // first directions give the same frames.)
        if (shots.empty()) return;
        const std::vector<uint32_t> states = reference::statesShowing(
            secondShot(0), 1, kBootMilliseconds + uint32_t(millisecondsAt(frames[0])),
            kBootMilliseconds + uint32_t(std::ceil(millisecondsAt(frames[1]))), 140);
        if (!states.empty()) seed = states.front();
    }

    void SetUp() override { ASSERT_FALSE(shots.empty()) << "the emulator runs of the suite's set-up failed"; }

    static const Frame& firstShot(std::size_t i) { return shots[i]; }
    static const Frame& secondShot(std::size_t i) { return shots[duringFirst.size() + i]; }
    static const Frame& thirdShot() { return shots.back(); }

    static inline std::optional<uint32_t> seed;
    static inline std::vector<uint64_t> frames;
    static inline std::vector<double> duringFirst, duringSecond;
    static inline double duringThird = 0;
    static inline std::vector<Frame> shots;
};

TEST_F(DemoBoot, FirstFrameIsScene0OfTheSourcesMovedOnce) {
    ASSERT_TRUE(seed) << "no clock reading at the demo's start explains the first frame";
    const Frame field1 = reference::field(reference::sources(*seed, 1), 0);
    const Frame field2 = reference::field(reference::sources(*seed, 2), 0);
    const Frame black(kPixels, 0);

    // While the first frame streams, it replaces the black of the clear from the top.
    int coveredFromTop = 0;
    for (std::size_t i = 0; i < duringFirst.size(); ++i) {
        const std::optional<int> place = streamedUpTo(firstShot(i), field1, black);
        ASSERT_TRUE(place) << "panel at " << duringFirst[i] << " ms";
        coveredFromTop = std::max(coveredFromTop, *place);
    }
    // While the second streams, the first (with its readout) shows below it.
    const std::optional<uint32_t> shown =
        shownFrameTime(secondShot(duringSecond.size() - 1), field1, 0, 2, kBootMilliseconds, 1000);
    ASSERT_TRUE(shown) << "no single frame time explains the first readout";
    const Frame shown1 = withReadout(field1, 0, *shown, 2);
    int coveredFromBottom = kPixels;
    for (std::size_t i = 0; i < duringSecond.size(); ++i) {
        const std::optional<int> place = streamedUpTo(secondShot(i), field2, shown1);
        ASSERT_TRUE(place) << "panel at " << duringSecond[i] << " ms";
        coveredFromBottom = std::min(coveredFromBottom, *place);
    }
    EXPECT_GE(coveredFromTop, coveredFromBottom) << "the panels leave part of the first frame unseen";
}

TEST_F(DemoBoot, ReadoutShowsSceneAndFrameTime) {
    ASSERT_TRUE(seed);
    // First frame: the time since the previous reading, which is none, so the clock
    // itself; it is read right after the field's last row.
    const Frame field1 = reference::field(reference::sources(*seed, 1), 0);
    const std::optional<uint32_t> first =
        shownFrameTime(secondShot(duringSecond.size() - 1), field1, 0, 2, kBootMilliseconds, 1000);
    ASSERT_TRUE(first);
    // The clock is read after the scene text, a little after the field's end.
    const double shownMs = double(*first - kBootMilliseconds), fieldEnd = millisecondsAt(frames[1]);
    EXPECT_GE(shownMs, fieldEnd - 1);
    EXPECT_LE(shownMs, fieldEnd + 4);
    // Second frame, in the next text colour: the time between the two readings.
    const Frame field2 = reference::field(reference::sources(*seed, 2), 0);
    const std::optional<uint32_t> second = shownFrameTime(thirdShot(), field2, 0, 3, 0, 1000);
    ASSERT_TRUE(second) << "no single frame time explains the second readout";
    EXPECT_NEAR(double(*second), millisecondsAt(frames[2] - frames[1]), 1.5);
}

TEST_F(DemoBoot, FirstFrameStreamsRowByRow) {
    ASSERT_TRUE(seed);
    const Frame field1 = reference::field(reference::sources(*seed, 1), 0);
    const std::vector<std::string> trace = emulator_run::run({.image = IMAGE,
                                                              .ms = std::ceil(millisecondsAt(frames[1])) + 1,
                                                              .rtc = kRtcSeconds,
                                                              .traceLcd = true})
                                               .lcdTrace;
    // What follows a trace line's cycle.
    auto event = [&](std::size_t i) {
        return i < trace.size() ? trace[i].substr(trace[i].find(' ') + 1) : "";
    };

    std::size_t i = 0;
    while (i < trace.size() && event(i) != "pixels (0,0) x38720 colour 0x0000") ++i;
    ASSERT_LT(i, trace.size()) << "no clear to black at the start";
    for (int y = 0; y < reference::height; ++y) {
        const uint16_t* row = &field1[y * reference::width];
        char pixels[80];
        if (std::all_of(row, row + reference::width, [&](uint16_t c) { return c == row[0]; }))
            std::snprintf(pixels, sizeof pixels, "pixels (0,%d) x220 colour 0x%04x", y, row[0]);
        else
            std::snprintf(pixels, sizeof pixels, "pixels (0,%d) x220 first 0x%04x last 0x%04x", y, row[0],
                          row[219]);
        char address[40];
        std::snprintf(address, sizeof address, "reg 0x20 = 0x%04x", y);
        ASSERT_EQ(event(++i), "reg 0x21 = 0x0000") << "row " << y;
        ASSERT_EQ(event(++i), address) << "row " << y;
        ASSERT_EQ(event(++i), pixels) << "row " << y;
    }
    // The readout follows at once, one text pixel at a time; the field parks no address.
    EXPECT_EQ(event(++i), "reg 0x21 = 0x0000") << "the first text pixel is in column 0";
    EXPECT_EQ(event(++i).rfind("reg 0x20 = 0x00", 0), 0u);
    EXPECT_NE(event(i), "reg 0x20 = 0x0000");
}

} // namespace
