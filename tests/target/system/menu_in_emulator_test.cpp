// The system menu over the running demo, as the program's image shows it in
// the emulator: Reset opens it, Up and Down move its selection bar, A held
// keeps it, A released continues the demo, which goes on without running its
// start-up again. A second Reset press while the menu shows changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "display/font.hpp"
#include "display/tic80_font.hpp"
#include "emulator_run.hpp"
#include "text_rules.hpp"

namespace {

using emulator_run::Panel;

constexpr int kWidth = 220;
constexpr long kBackground = 0x1002;
constexpr long kHighlight = 0xE51A;
// The layout of four options in the built-in font (7 rows a line).
constexpr int kLine = 7;
constexpr int kFrameLeft = 49, kFrameRight = 170, kFrameTop = 72, kFrameBottom = 103;
constexpr int kTextLeft = 55, kFirstTextRow = 75;
constexpr int kFirstBarRow = 74;
const char* const kOptions[] = {"Continue", "Change Game", "Volume", "Statistics"};

uint16_t at(const Panel& p, int x, int y) { return p[y * kWidth + x]; }

// Pixels the option texts set, glyph by glyph in the built-in font.
std::set<std::pair<int, int>> optionText() {
    const up_nivra::up_font::FontTable font(up_nivra::up_font::uc_TIC80::font());
    std::set<std::pair<int, int>> pixels;
    for (int i = 0; i < 4; ++i)
        text_rules::place([&](uint8_t code) { return font.glyph(code); }, font.height(), kTextLeft,
                          kFirstTextRow + kLine * i, kOptions[i], kTextLeft, kWidth,
                          [&](long x, long y) {
                              pixels.insert({int(x), int(y)});
                          });
    return pixels;
}

// The selection bar of option s: 116 × 7 pixels from x 52, corners cut off.
bool inBar(int s, int x, int y) {
    const int top = kFirstBarRow + kLine * s;
    if (y == top || y == top + kLine - 1) return x >= 53 && x <= 166;
    return y > top && y < top + kLine - 1 && x >= 52 && x <= 167;
}

// Where the box, the bar, the frame and the text are not as the menu draws
// them with option s selected; empty when they all are.
std::string menuDifferences(const Panel& panel, int s) {
    static const std::set<std::pair<int, int>> text = optionText();
    std::set<uint16_t> drawnColours; // of the frame and the text
    std::string differences;
    for (int y = kFrameTop; y <= kFrameBottom; ++y) {
        for (int x = kFrameLeft; x <= kFrameRight; ++x) {
            const uint16_t pixel = at(panel, x, y);
            const bool outline = x == kFrameLeft || x == kFrameRight || y == kFrameTop || y == kFrameBottom;
            if (outline || text.count({x, y})) {
                drawnColours.insert(pixel);
                continue;
            }
            const long expected = inBar(s, x, y) ? kHighlight : kBackground;
            if (pixel != expected && differences.size() < 200)
                differences.append("(")
                    .append(std::to_string(x))
                    .append(",")
                    .append(std::to_string(y))
                    .append(") ");
        }
    }
    // One drifting colour per pass: a panel caught between two passes shows two.
    if (drawnColours.size() > 2)
        differences += std::to_string(drawnColours.size()) + " frame and text colours ";
    if (drawnColours.count(kBackground) || drawnColours.count(kHighlight))
        differences += "frame or text missing";
    return differences;
}

class MenuOverTheDemo : public testing::Test {
protected:
    static constexpr double kOpened = 500, kAReleased = 1400;
    // The selection at each shot while the menu shows; the last shot is
    // taken after it has closed.
    static inline const std::vector<std::pair<double, int>> kSelections = {{500, 0},  {700, 1},  {850, 0},
                                                                           {1000, 3}, {1150, 0}, {1300, 0}};

    static void SetUpTestSuite() {
        emulator_run::Request request;
        request.image = PROGRAM_IMAGE;
        request.ms = 1800;
        request.presses = {"Reset@300-350", "Reset@560-580",  "Down@600-650", "Up@750-800",
                           "Up@900-950",    "Down@1050-1100", "A@1200-1400"};
        for (const auto& shot : kSelections) request.shots.push_back(shot.first);
        request.shots.push_back(1700);
        request.traceLcd = true;
        result = emulator_run::run(request);
    }

    void SetUp() override {
        ASSERT_EQ(result.shots.size(), kSelections.size() + 1) << "the emulator run failed";
    }

    static inline emulator_run::Result result;
};

TEST_F(MenuOverTheDemo, ShowsTheOptionsInAFramedBoxWithTheBarOnTheSelection) {
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.resets, 0u) << "the Reset button reset the chip";
    for (std::size_t i = 0; i < kSelections.size(); ++i)
        EXPECT_EQ(menuDifferences(result.shots[i], kSelections[i].second), "")
            << "at " << kSelections[i].first << " ms, option " << kSelections[i].second << " selected";
}

TEST_F(MenuOverTheDemo, TheDemoWaitsWhileTheMenuShowsAndGoesOnAfterA) {
    const auto ended = [](double from, double to) {
        return std::count_if(result.frames.begin(), result.frames.end(), [&](uint64_t cycle) {
            const double t = emulator_run::millisecondsAt(cycle);
            return t >= from && t < to;
        });
    };
    EXPECT_GE(ended(0, 300), 5) << "the demo ran before the menu";
    EXPECT_EQ(ended(kOpened - 100, kAReleased), 0) << "the demo drew while the menu showed";
    EXPECT_GE(ended(kAReleased, 1800), 5) << "the demo did not go on after Continue";

    // The demo continues where it stood: its start-up, which clears the
    // screen, ran once, and nothing else cleared it.
    const long clears =
        std::count_if(result.lcdTrace.begin(), result.lcdTrace.end(), [](const std::string& line) {
            return line.find(" pixels (0,0) x38720 ") != std::string::npos;
        });
    EXPECT_EQ(clears, 1);
    EXPECT_NE(menuDifferences(result.shots.back(), 0), "") << "the menu still shows after Continue";
}

} // namespace
