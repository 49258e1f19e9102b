#pragma once
// A sound file read with libsndfile, mixed down to one channel and resampled
// with libsamplerate to the mixer's rate, into the mixer's unsigned 8-bit
// samples (128 for silence).
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct ConvertedSound {
    std::vector<uint8_t> samples;
    uint32_t rate = 0;
};

// Throws AssetError for a file that is unreadable, empty or not a sound.
ConvertedSound convertSound(const std::string& path, uint32_t rate);

} // namespace assets
