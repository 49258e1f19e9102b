// Voices on the 8 kHz mixer as the emulator's WAV output carries them: the
// test image plays a schedule of sounds (see firmware/tests/voices.cpp), each
// timed from its first pass; the test finds that moment as the onset of the
// first sound and listens at the schedule's times from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "wav.hpp"

namespace {

using wav::between;
using wav::dominantHz;
using wav::rms;

constexpr double kUnit = 256; // one step of a mixer channel in the WAV's samples

class Voices : public testing::Test {
protected:
    static void SetUpTestSuite() {
        recording = new wav::Wav(wav::record(VOICES_IMAGE, 5800));
        // The first sound starts at 100 ms of the schedule.
        const auto& s = recording->samples;
        const auto first = std::find_if(s.begin(), s.end(), [](int16_t v) { return v != 0; });
        zeroMs = double(first - s.begin()) * 1000 / wav::kRate - 100;
    }
    static void TearDownTestSuite() { delete recording; }

    // The samples from `fromMs` to `toMs` of the schedule.
    static std::vector<int16_t> at(double fromMs, double toMs) {
        return between(*recording, zeroMs + fromMs, zeroMs + toMs);
    }
    // The largest swing from silence, in channel steps, from `fromMs` to
    // `toMs`: a square wave's level.
    static double swing(double fromMs, double toMs) {
        const auto s = at(fromMs, toMs);
        int most = 0;
        for (int16_t v : s) most = std::max(most, std::abs(int(v)));
        return most / kUnit;
    }
    // The first moment after `ms` of the schedule at which the sound swings
    // by a channel step or more.
    static double onsetAfter(double ms) {
        const auto& s = recording->samples;
        size_t i = size_t((zeroMs + ms) * wav::kRate / 1000);
        while (i < s.size() && std::abs(int(s[i])) < kUnit) ++i;
        return double(i) * 1000 / wav::kRate - zeroMs;
    }
    // Zero crossings a second, halved: the frequency of a plain wave.
    static double crossingHz(double fromMs, double toMs) {
        const auto s = at(fromMs, toMs);
        int crossings = 0;
        for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
        return crossings / 2.0 / ((toMs - fromMs) / 1000);
    }

    static wav::Wav* recording;
    static double zeroMs;
};

wav::Wav* Voices::recording = nullptr;
double Voices::zeroMs = 0;

TEST_F(Voices, EachWaveAtItsFrequencyAndLevel) {
    struct Case {
        const char* wave;
        double fromMs, toMs;
        int hz;       // 0: noise, no tone
        double level; // root mean square, in channel steps
    };
    const Case cases[] = {
        {"square, sustained at half of 64", 250, 450, 500, 32},
        {"triangle, 96", 750, 850, 400, 96 / std::sqrt(3.0)},
        {"sawtooth, 96", 1050, 1150, 250, 96 / std::sqrt(3.0)},
        {"noise, 64", 1350, 1450, 0, 64},
        {"the recorded tone of ±32", 3050, 3350, 1000, 32},
    };
    for (const Case& c : cases) {
        const auto s = at(c.fromMs, c.toMs);
        EXPECT_NEAR(rms(s) / kUnit, c.level, 0.04 * c.level) << c.wave;
        if (c.hz != 0) {
            EXPECT_NEAR(dominantHz(s), c.hz, 2) << c.wave;
        } else {
            // The shift register steps at 4 kHz: far more crossings than any
            // tone of the schedule, and no single one strong.
            EXPECT_GT(crossingHz(c.fromMs, c.toMs), 1000) << c.wave;
        }
    }
}

// Duty 64 of 256: the wave is high a quarter of the time.
TEST_F(Voices, TheSquareWavesDuty) {
    const auto s = at(250, 450);
    const double high = double(std::count_if(s.begin(), s.end(), [](int16_t v) { return v > 0; }));
    EXPECT_NEAR(high / double(s.size()), 0.25, 0.01);
}

// Attack 50 ms to 64, decay 50 ms to 32, held to 500 ms, released from 32
// over 100 ms. Timed from the attack's start: the moment the level reached
// one step (at 64 in 50 ms, 0.78 ms after it started).
TEST_F(Voices, TheEnvelopesStagesAtTheirTimes) {
    const double shift = onsetAfter(90) - 0.78 - 100;
    struct Point {
        double ms;
        double level;
    };
    const Point points[] = {{110, 12.8}, {125, 32}, {140, 51.2}, {150, 64}, {175, 48}, {200, 32},
                            {400, 32},   {500, 32}, {525, 24},   {550, 16}, {590, 3.2}};
    for (const Point& p : points) {
        const double t = p.ms + shift;
        EXPECT_NEAR(swing(t - 0.5, t + 0.5), p.level, 1.5) << p.ms << " ms";
    }
    EXPECT_EQ(swing(602 + shift, 690), 0);
}

TEST_F(Voices, APitchSlideMovesEvenlyInFrequency) {
    // 200 Hz to 800 Hz over 400 ms from 1600, then held at 800.
    for (int k = 0; k < 8; ++k) {
        const double from = 1600 + 50 * k;
        EXPECT_NEAR(crossingHz(from, from + 50), 200 + 600 * (50 * k + 25) / 400.0, 12) << from << " ms";
    }
    EXPECT_EQ(dominantHz(at(2020, 2090)), 800);
}

// C5, E5, G5 of 200 ms each, a rest of 100 ms, C6 of 100 ms; each note
// sounds for three quarters of its length and is then released.
TEST_F(Voices, APatternsNotesAtTheirTimes) {
    struct Expected {
        double ms, lengthMs;
        int hz; // 0: silence
    };
    const Expected notes[] = {
        {2200, 200, 523}, {2400, 200, 659}, {2600, 200, 784}, {2800, 100, 0}, {2900, 100, 1047}};
    for (const Expected& n : notes) {
        const double sounding = n.lengthMs * 3 / 4;
        if (n.hz == 0) {
            EXPECT_EQ(swing(n.ms + 5, n.ms + n.lengthMs - 5), 0) << n.ms;
            continue;
        }
        EXPECT_NEAR(dominantHz(at(n.ms + 5, n.ms + sounding - 5)), n.hz, 2) << n.ms;
        EXPECT_NEAR(swing(n.ms + 5, n.ms + sounding - 5), 64, 1) << n.ms;
        EXPECT_EQ(swing(n.ms + sounding + 5, n.ms + n.lengthMs - 5), 0) << n.ms;
    }
}

// A looped pattern: A4 for 100 ms (sounding 75 ms) and a rest of 50 ms,
// again and again until released in its fourth round.
TEST_F(Voices, ALoopedPatternComesRoundAgain) {
    for (int k = 0; k < 4; ++k) {
        const double round = 5000 + 150 * k;
        EXPECT_NEAR(dominantHz(at(round + 5, round + 70)), 440, 2) << "round " << k;
        EXPECT_EQ(swing(round + 80, round + 145), 0) << "round " << k;
    }
    EXPECT_EQ(swing(5510, 5800), 0) << "released";
}

// A note without an envelope of its own, a softer note over it and a stop:
// the level moves over at least 16 mixer samples (2 ms), by at most 4 of
// 64 a sample, where a hard start would step by 64 at once.
TEST_F(Voices, StartsChangesAndStopsRampWithoutAStep) {
    struct Edge {
        const char* what;
        double ms;
        double levelBefore, levelAfter;
    };
    // Each edge lies within 1 ms after its time (the main loop's pass);
    // they are timed from the start's first step, reached at its first
    // sample.
    const double shift = onsetAfter(3490) - 3500;
    const Edge edges[] = {{"start", 3500, 0, 64}, {"softer", 3650, 64, 16}, {"stop", 3750, 16, 0}};
    for (const Edge& e : edges) {
        const double at = e.ms + shift;
        // The softer note ramps at its own volume's rate: 6 ms for 48.
        EXPECT_NEAR(swing(at - 4, at - 1.5), e.levelBefore, 1) << e.what;
        EXPECT_NEAR(swing(at + 9, at + 11), e.levelAfter, 1) << e.what;
        double last = e.levelBefore;
        for (double t = at - 1.5; t < at + 9; t += 0.25) {
            // A window of two mixer samples straddles three.
            const double now = swing(t, t + 0.25);
            EXPECT_LE(std::abs(now - last), 3 * 64 / 16.0 + 2) << e.what << " at " << t << " ms";
            last = now;
        }
    }
}

} // namespace
