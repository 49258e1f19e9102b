// The sound output as the emulator writes it to a WAV file: a test image
// plays a 500 Hz square wave between 192 and 64 (a quarter of full scale),
// and the system menu's Volume list scales it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "emulator_run.hpp"
#include "wav.hpp"

namespace {

// The resampler averages each edge into one sample: about 1% below the
// square wave's own level.
constexpr double kLevelTolerance = 0.02;

using wav::between;
using wav::dominantHz;
using wav::kRate;
using wav::rms;
using wav::Wav;

Wav record(double ms, const std::vector<std::string>& presses, const std::string& image = SOUND_IMAGE) {
    return wav::record(image, ms, presses);
}

TEST(Sound, TheSquareWaveAtItsFrequencyAndLevel) {
    const Wav wav = record(1000, {});
    EXPECT_EQ(wav.rate, kRate);
    EXPECT_EQ(wav.samples.size(), size_t(kRate)); // the run's emulated second
    const auto wave = between(wav, 100, 1000);
    EXPECT_EQ(dominantHz(wave), 500);
    EXPECT_NEAR(rms(wave), (192 - 128) * 256, kLevelTolerance * (192 - 128) * 256);
}

// In the window the same wave goes to the audio device: SDL's disk driver
// writes what the device plays, 16-bit mono at 44.1 kHz. A loaded host may
// let the device run dry now and then (it fades out and in, and the wave's
// phase moves), so the level is the wave's peaks and the frequency within
// 1%.
TEST(Sound, TheWindowPlaysTheWaveOnTheAudioDevice) {
    const auto played =
        std::filesystem::temp_directory_path() / ("played-" + std::to_string(::getpid()) + ".raw");
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    emulator_run::Result run = emulator_run::run({.image = SOUND_IMAGE, .ms = 1000, .options = {"--window"}});
    for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE"}) ::unsetenv(name);
    EXPECT_EQ(run.exitCode, 0);
    std::ifstream file(played, std::ios::binary);
    std::vector<int16_t> samples(kRate / 2);
    file.seekg(kRate / 4 * 2); // from 0.25 s into the playing
    file.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2));
    std::filesystem::remove(played);
    ASSERT_TRUE(file) << "less than 0.75 s played";
    EXPECT_NEAR(dominantHz(samples), 500, 5);
    EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), (192 - 128) * 256);
    EXPECT_EQ(*std::min_element(samples.begin(), samples.end()), (64 - 128) * 256);
}

// The menu: Reset opens it, Down twice and A choose Volume; the list opens
// on "Off"; Down `entry` times and A choose the entry.
std::vector<std::string> chooseVolume(int entry) {
    std::vector<std::string> presses = {"Reset@200-250", "Down@400-450", "Down@500-550", "A@600-650"};
    int at = 800;
    for (int i = 0; i < entry; ++i, at += 100)
        presses.push_back("Down@" + std::to_string(at) + "-" + std::to_string(at + 50));
    presses.push_back("A@" + std::to_string(at) + "-" + std::to_string(at + 50));
    return presses;
}

TEST(Sound, TheMenusVolumeScalesTheWave) {
    struct Case {
        const char* entry;
        double rms; // of the wave's 16-bit samples, (value - 128) × 256
    };
    const Case cases[] = {
        {"Off", 0},
        {"Low", 4 * 256},                                              // gain 1/16: ±4
        {"Medium", 16 * 256},                                          // gain 1/4: ±16
        {"Loud", 64 * 256},                                            // gain 1
        {"Very Loud", std::sqrt((127.0 * 127 + 128 * 128) / 2) * 256}, // gain 4, clamped to 255 and 0
    };
    for (int entry = 0; entry < 5; ++entry) {
        const Case& c = cases[entry];
        const Wav wav = record(2000, chooseVolume(entry));
        const auto before = between(wav, 100, 200), after = between(wav, 1400, 2000);
        EXPECT_NEAR(rms(before), 64 * 256, kLevelTolerance * 64 * 256) << c.entry;
        EXPECT_NEAR(rms(after), c.rms, kLevelTolerance * c.rms + 1) << c.entry;
        if (c.rms > 0) {
            EXPECT_EQ(dominantHz(after), 500) << c.entry;
        }
    }
}

// The snake game's effects through its mixer channel, a square wave of ±40:
// a beep of 80 ms as a game starts (A at 1 s; the next frame starts the
// game, which has drawn its field by 1040 ms), its half wave 6 samples of
// the 8 kHz sample rate, and, when the snake runs into the frame 14 steps of
// 150 ms later, a buzz of 400 ms whose pitch falls. Silence between them;
// before them the title's tune, which the press stops.
TEST(Sound, TheSnakesEffectsThroughTheMixer) {
    const Wav wav = record(3600, {"A@1000-1040"}, SNAKE_IMAGE);
    constexpr double level = 40 * 256;
    EXPECT_LT(rms(between(wav, 1025, 1035)), 1) << "the tune stopped";
    const auto beep = between(wav, 1045, 1115);
    EXPECT_NEAR(dominantHz(beep), 667, 1);
    EXPECT_NEAR(rms(beep), level, 0.05 * level);
    EXPECT_LT(rms(between(wav, 1130, 3090)), 1);
    const auto buzzStart = between(wav, 3150, 3250), buzzEnd = between(wav, 3400, 3480);
    EXPECT_NEAR(rms(buzzStart), level, 0.05 * level);
    EXPECT_GT(dominantHz(buzzStart), dominantHz(buzzEnd));
    EXPECT_LT(rms(between(wav, 3520, 3600)), 1);
}

// The title's tune, once, from the title's first frame: the melody C5, E5,
// G5 of 200 ms, C6 of 400 ms, G5 of 200 ms, C6 of 400 ms, each sounding for
// three quarters of its length, over a softer bass; then silence.
TEST(Sound, TheSnakesTitleTune) {
    const Wav wav = record(2200, {}, SNAKE_IMAGE);
    const auto& s = wav.samples;
    const double start =
        double(std::find_if(s.begin(), s.end(), [](int16_t v) { return v != 0; }) - s.begin()) * 1000 / kRate;
    EXPECT_LT(start, 60) << "the tune starts with the title";
    struct Note {
        double ms, lengthMs;
        int hz;
    };
    const Note melody[] = {{0, 200, 523},    {200, 200, 659},  {400, 200, 784},
                           {600, 400, 1047}, {1000, 200, 784}, {1200, 400, 1047}};
    for (const Note& n : melody)
        EXPECT_NEAR(dominantHz(between(wav, start + n.ms + 5, start + n.ms + n.lengthMs * 3 / 4 - 5)), n.hz,
                    2)
            << n.ms;
    EXPECT_LT(rms(between(wav, start + 1620, 2200)), 1) << "once, not looped";
}

} // namespace
