// The programming guide's example program in the emulator: A counts and draws a
// disc per press, B starts again from 0, and the text shows the count, which
// a run on the same EEPROM file finds again.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "emulator_run.hpp"
#include "panel_text.hpp"

namespace {

constexpr uint16_t kYellow = 0xFFE0, kGreen = 0x07E0;

int discs(const emulator_run::Panel& p) {
    int n = 0;
    for (int i = 0; i < 10; ++i) n += p[108 * 220 + 20 + 20 * i] == kGreen;
    return n;
}

TEST(GuideExample, ACountsAndBStartsAgain) {
    const auto run = emulator_run::run({.image = COUNTER_IMAGE,
                                        .ms = 2000,
                                        // The third press a tap of 1 ms, shorter than a frame.
                                        .presses = {"A@300-350", "A@500-550", "A@700-701", "B@1200-1250"},
                                        .shots = {200, 1000, 1500}});
    ASSERT_EQ(run.exitCode, 0);
    const struct {
        int count;
        const emulator_run::Panel& panel;
    } expected[] = {{0, run.shots[0]}, {3, run.shots[1]}, {0, run.shots[2]}};
    for (const auto& e : expected) {
        EXPECT_TRUE(panel_text::shows(e.panel, "Presses of A: " + std::to_string(e.count), 60, 84, kYellow))
            << e.count;
        EXPECT_EQ(discs(e.panel), e.count);
    }
}

TEST(GuideExample, TheCountSurvivesPowerOff) {
    const std::string eeprom = ::testing::TempDir() + "/counter-" + std::to_string(getpid()) + ".eeprom";
    std::remove(eeprom.c_str());
    const auto counted = emulator_run::run({.image = COUNTER_IMAGE,
                                            .ms = 800,
                                            .presses = {"A@300-350", "A@500-550"},
                                            .options = {"--eeprom", eeprom}});
    ASSERT_EQ(counted.exitCode, 0);
    const auto again = emulator_run::run(
        {.image = COUNTER_IMAGE, .ms = 300, .shots = {200}, .options = {"--eeprom", eeprom}});
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_TRUE(panel_text::shows(again.shots[0], "Presses of A: 2", 60, 84, kYellow));
    EXPECT_EQ(discs(again.shots[0]), 2);
    std::remove(eeprom.c_str());
}

} // namespace
