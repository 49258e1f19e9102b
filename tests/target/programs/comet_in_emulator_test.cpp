// Comet's image in the emulator, played with scripted buttons: the title over
// the landscape, whose far band passes at half the ground's speed; a game's
// start with its score and lives; the ship steered; shots that hit saucers,
// which explode and score, with the sound of both; and a ship left in the
// saucers' way until the game is over and A starts the next.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator_run.hpp"
#include "panel_text.hpp"
#include "scratch_folder.hpp"

namespace {

using emulator_run::Panel;
using panel_text::shows;
using panel_text::showsCentred;

constexpr int kWidth = 220, kHeight = 176;

constexpr uint16_t rgb565(int r, int g, int b) {
    return uint16_t((r * 31 + 127) / 255 << 11 | (g * 63 + 127) / 255 << 5 | (b * 31 + 127) / 255);
}
// Colours of the art (firmware/comet/art/make_art.py) and of the text.
constexpr uint16_t kShipHull = rgb565(220, 225, 235);
constexpr uint16_t kFireCore = rgb565(255, 255, 200); // the middle of an explosion
constexpr uint16_t kWhite = 0xFFFF, kYellow = 0xFFE0;
// The far sky and mountains above this row, the hills and ground below.
constexpr int kFarBandEnd = 112;

uint16_t at(const Panel& p, int x, int y) { return p[y * kWidth + x]; }

int count(const Panel& p, uint16_t colour) { return int(std::count(p.begin(), p.end(), colour)); }

struct Box {
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

Box boxOf(const Panel& p, uint16_t colour) {
    Box box;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (at(p, x, y) == colour) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// How far rows top ... bottom - 1 moved left from `before` to `after`: the
// shift that leaves the fewest differing pixels. A shot may catch the panel
// while a frame is drawn, the rows under the one being written still the
// last frame's, one step behind; the band must match at least half way.
int scrolled(const Panel& before, const Panel& after, int top, int bottom) {
    int best = -1, fewest = kWidth * kHeight;
    for (int d = 0; d < 80; ++d) {
        int differ = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x + d < kWidth; ++x) differ += at(before, x + d, y) != at(after, x, y);
        if (differ < fewest) {
            fewest = differ;
            best = d;
        }
    }
    return fewest <= kWidth * (bottom - top) / 2 ? best : -1;
}

std::string press(const char* button, int from, int to) {
    return std::string(button) + "@" + std::to_string(from) + "-" + std::to_string(to);
}

struct Played {
    emulator_run::Result run;
    std::vector<double> shotTimes;
    std::vector<int16_t> sound; // 44.1 kHz
};

Played play(double ms, std::vector<std::string> presses, std::vector<double> shots) {
    const auto wav = scratch::folder("comet-sound") / "comet.wav";
    Played played{emulator_run::run({.image = COMET_IMAGE,
                                     .ms = ms,
                                     .presses = presses,
                                     .shots = shots,
                                     .options = {"--wav", wav.string()}}),
                  shots,
                  {}};
    SF_INFO info{};
    SNDFILE* file = sf_open(wav.string().c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr);
    if (file) {
        played.sound.resize(size_t(info.frames));
        sf_read_short(file, played.sound.data(), info.frames);
        sf_close(file);
    }
    return played;
}

// The largest swing of the sound within from ... to ms.
int swing(const std::vector<int16_t>& sound, double from, double to) {
    auto first = sound.begin() + long(from * 44.1), last = sound.begin() + long(to * 44.1);
    auto [low, high] = std::minmax_element(first, last);
    return *high - *low;
}

// The score the panel shows, or -1. From the highest down, since "SCORE 10"
// is all lit within "SCORE 100".
int scoreShown(const Panel& p) {
    for (int score = 500; score >= 0; score -= 10)
        if (shows(p, "SCORE " + std::to_string(score), 4, 2, kWhite)) return score;
    return -1;
}

TEST(Comet, TitleOverALandscapeWithParallax) {
    Played title = play(1500, {}, {800, 1300});
    ASSERT_EQ(title.run.exitCode, 0);
    const Panel& p = title.run.shots[0];
    EXPECT_TRUE(showsCentred(p, "COMET", 70, kYellow));
    EXPECT_TRUE(showsCentred(p, "PRESS A TO FLY", 84, kWhite));
    EXPECT_EQ(scoreShown(p), -1);
    Box ship = boxOf(p, kShipHull);
    EXPECT_FALSE(ship.empty());
    EXPECT_EQ(ship.left, 33) << "the ship waits at the left";

    // The stars above the title, and the ground below the mountains.
    int far = scrolled(title.run.shots[0], title.run.shots[1], 16, 64);
    int near = scrolled(title.run.shots[0], title.run.shots[1], kFarBandEnd + 16, kHeight);
    EXPECT_GE(near, 8) << "the ground moves a pixel a frame";
    EXPECT_NEAR(far, near / 2.0, 1.5) << "the far band moves at half the speed";
    EXPECT_EQ(swing(title.sound, 100, 1500), 0) << "the title is silent";
}

TEST(Comet, SteeredShipShootsSaucersThatExplodeAndScore) {
    // A starts; Right steers; A held fires while the ship climbs and dives.
    std::vector<std::string> presses{press("A", 1000, 1150), press("Right", 1300, 1800),
                                     press("A", 2500, 20000)};
    for (int t = 2500; t < 20000; t += 2400) {
        presses.push_back(press("Up", t, t + 1100));
        presses.push_back(press("Down", t + 1200, t + 2300));
    }
    std::vector<double> shots;
    for (int t = 1050; t < 2200; t += 40) shots.push_back(t);
    const size_t firstPlayShot = shots.size();
    for (int t = 2500; t < 20000; t += 100) shots.push_back(t);
    Played game = play(20000, presses, shots);
    ASSERT_EQ(game.run.exitCode, 0);

    const Panel& start = game.run.shots[4]; // 1210 ms, a whole frame after the start
    EXPECT_EQ(scoreShown(start), 0);
    EXPECT_TRUE(shows(start, "LIVES 3", kWidth - 4 - panel_text::width("LIVES 3"), 2, kWhite));
    EXPECT_FALSE(showsCentred(start, "COMET", 70, kYellow)) << "the title's text is gone";

    // Right held for half a second, two pixels a frame. The new ship blinks,
    // so the first shot that shows it before and the last after count.
    Box before, after;
    for (size_t i = 0; i < firstPlayShot; ++i) {
        Box box = boxOf(game.run.shots[i], kShipHull);
        if (box.empty()) continue;
        if (game.shotTimes[i] < 1300 && before.empty()) before = box;
        if (game.shotTimes[i] > 1850) after = box;
    }
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_GE(after.left - before.left, 16);
    EXPECT_EQ(after.top, before.top);

    // A shot that catches the panel while the score's rows are written
    // shows two scores at once, and reads as none.
    int explosions = 0, lastScore = 0, unread = 0;
    for (size_t i = firstPlayShot; i < game.run.shots.size(); ++i) {
        const Panel& p = game.run.shots[i];
        explosions += count(p, kFireCore) > 0;
        int score = scoreShown(p);
        unread += score < 0;
        if (score < 0) continue;
        EXPECT_GE(score, lastScore) << "at " << game.shotTimes[i] << " ms";
        lastScore = score;
    }
    EXPECT_LT(unread, 10);
    EXPECT_GE(lastScore, 20);
    EXPECT_GT(explosions, 0);
    EXPECT_EQ(swing(game.sound, 100, 990), 0) << "silent before the game";
    EXPECT_GT(swing(game.sound, 2500, 2650), 8000) << "the laser as the first shot leaves";
}

TEST(Comet, ShipInTheSaucersWayLosesItsLivesAndAStartsAgain) {
    std::vector<double> shots;
    for (int t = 2000; t <= 32500; t += 500) shots.push_back(t);
    Played game = play(32600, {press("A", 1000, 1150), press("A", 32000, 32150)}, shots);
    ASSERT_EQ(game.run.exitCode, 0);
    auto livesAt = [&](const Panel& p) {
        for (int lives = 0; lives <= 3; ++lives) {
            std::string text = "LIVES " + std::to_string(lives);
            if (shows(p, text, kWidth - 4 - panel_text::width(text), 2, kWhite)) return lives;
        }
        return -1;
    };
    int overAt = -1, lives = 3;
    for (size_t i = 0; i < game.run.shots.size() && game.shotTimes[i] < 32000; ++i) {
        const Panel& p = game.run.shots[i];
        int shown = livesAt(p);
        EXPECT_LE(shown, lives) << "at " << game.shotTimes[i] << " ms";
        if (shown >= 0) lives = shown;
        if (overAt < 0 && showsCentred(p, "GAME OVER", 70, kYellow)) {
            overAt = int(i);
            EXPECT_TRUE(showsCentred(p, "PRESS A TO FLY AGAIN", 84, kWhite));
            EXPECT_EQ(shown, 0);
            EXPECT_TRUE(boxOf(p, kShipHull).empty()) << "no ship once the game is over";
        }
    }
    ASSERT_GE(overAt, 0) << "the game did not end";
    const Panel& again = game.run.shots.back(); // half a second after A
    EXPECT_EQ(livesAt(again), 3);
    EXPECT_FALSE(showsCentred(again, "GAME OVER", 70, kYellow));
}

} // namespace
