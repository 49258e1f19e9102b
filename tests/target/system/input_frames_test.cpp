// The paced loop's input snapshot against scripted presses: the test image
// (firmware/tests/input_frames.cpp) starts its frames at 1020 ms, one every
// 20 ms, and prints a line for every frame in which a key is pressed,
// released or repeated. Each case is a press script and every line it must
// print, no more.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "emulator_run.hpp"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line != "all checks passed") lines.push_back(line);
    return lines;
}

// The line without its frame number.
std::string keysOf(const std::string& line) { return line.substr(line.find(' ') + 1); }

TEST(InputFrames, PressScriptsGiveTheirSnapshots) {
    struct Case {
        const char* what;
        std::vector<std::string> presses;
        std::vector<std::string> lines;
        bool framesKnown = true; // false: the lines' frame numbers are not checked
    };
    const Case cases[] = {
        {"a tap of 1 ms between two frames is down for the next one", {"A@1050-1051"}, {"2 A:dp*1", "3 A:r"}},
        {"two buttons pressed within one frame are both pressed in the next",
         {"A@1045-1110", "B@1046-1110"},
         {"2 A:dp*1 B:dp*1", "5 A:r B:r"}},
        {"held through the repeat delay of 10 frames, then every 5",
         {"A@1050-1405"},
         {"2 A:dp*1", "12 A:d*11", "17 A:d*16", "20 A:r"}},
        {"let go and tapped again between two frames is a new press",
         {"A@1045-1075", "A@1077-1078"},
         {"2 A:dp*1", "3 A:dp*1", "4 A:r"}},
        {"nothing of the menu's time reaches the game: not A, which answers the menu on its release, nor B, "
         "pressed during the menu and held after it until let go",
         {"Reset@1100-1110", "B@1200-1600", "A@1300-1350", "A@1700-1710"},
         {"x A:dp*1", "x A:r"},
         false},
        {"the arrows and C, with one frame between a release and a press",
         {"Up@1045-1061", "Down@1070-1090", "C@1150-1170"},
         {"2 Up:dp*1", "3 Up:r Down:dp*1", "4 Down:r", "7 C:dp*1", "8 C:r"}},
    };
    for (const Case& c : cases) {
        const emulator_run::Result run = emulator_run::run({.image = INPUT_IMAGE,
                                                            .ms = 4000,
                                                            .presses = c.presses,
                                                            .options = {"--semihosting"},
                                                            .captureOutput = true});
        EXPECT_EQ(run.exitCode, 0) << c.what;
        std::vector<std::string> lines = linesOf(run.output), expected = c.lines;
        if (!c.framesKnown) {
            for (std::string& l : lines) l = keysOf(l);
            for (std::string& l : expected) l = keysOf(l);
        }
        EXPECT_EQ(lines, expected) << c.what;
    }
}

} // namespace
