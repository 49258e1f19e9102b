/*
 * Turns an emulator run into samples and measures them. A run writes a temporary WAV file, which
 * is loaded into memory and deleted; tests then cut stretches out by time and take their level or
 * strongest frequency.
 */
#include "wav.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "emulator_run.hpp"

namespace wav {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

Wav read(const std::string& path) {
    // libsndfile wants the format field zero before it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) throw std::runtime_error("cannot read " + path);
    // One sample per frame, so the file must be mono.
    Wav wav{info.samplerate, std::vector<int16_t>(size_t(info.frames))};
    sf_read_short(file, wav.samples.data(), info.frames);
    sf_close(file);
    return wav;
}

Wav record(const std::string& image, double ms, const std::vector<std::string>& presses) {
    const auto path =
        std::filesystem::temp_directory_path() / ("sound-test-" + std::to_string(::getpid()) + ".wav");
    emulator_run::Result run = emulator_run::run(
        {.image = image, .ms = ms, .presses = presses, .options = {"--wav", path.string()}});
    // A failed run is only noted here; if it left no file, read throws.
    EXPECT_EQ(run.exitCode, 0);
    Wav wav = read(path.string());
    std::filesystem::remove(path);
    return wav;
}

double rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += double(v) * v;
    return std::sqrt(sum / double(s.size()));
}

// Silence gives 0, since no power exceeds the initial 0; on a tie the lower frequency stays.
int dominantHz(const std::vector<int16_t>& s) {
    int best = 0;
    double bestPower = 0;
    for (int hz = 50; hz <= 5000; ++hz) {
        // Goertzel's recurrence for one frequency.
        const double w = 2 * std::cos(2 * kPi * hz / kRate);
        double a = 0, b = 0;
        for (int16_t v : s) {
            const double next = v + w * a - b;
            b = a;
            a = next;
        }
        // The squared magnitude at hz, from the last two states alone.
        const double power = a * a + b * b - w * a * b;
        if (power > bestPower) bestPower = power, best = hz;
    }
    return best;
}

// At kRate, whatever wav.rate says: 100 to 1000 ms is samples 4410 to 44099. The range must lie
// inside the recording.
std::vector<int16_t> between(const Wav& wav, double fromMs, double toMs) {
    return {wav.samples.begin() + long(fromMs * kRate / 1000),
            wav.samples.begin() + long(toMs * kRate / 1000)};
}

} // namespace wav
