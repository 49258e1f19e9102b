#pragma once
// The sound output of emulator runs as the WAV file the emulator writes, and
// the measures the sound tests take of it.
#include <cstdint>
#include <string>
#include <vector>

namespace wav {

constexpr int kRate = 44100;

struct Wav {
    int rate = 0;
    std::vector<int16_t> samples;
};

Wav read(const std::string& path);

// The sound of `image` over `ms`, with the presses.
Wav record(const std::string& image, double ms, const std::vector<std::string>& presses = {});

double rms(const std::vector<int16_t>& s);

// The frequency of the strongest component from 50 to 5000 Hz, to 1 Hz.
int dominantHz(const std::vector<int16_t>& s);

// The samples from `fromMs` to `toMs`.
std::vector<int16_t> between(const Wav& wav, double fromMs, double toMs);

} // namespace wav
