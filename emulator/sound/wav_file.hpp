#pragma once
#include <cstdint>
#include <span>
#include <string>

struct sf_private_tag;

namespace emu {

// A mono 16-bit PCM WAV file, written through libsndfile as samples come.
class WavFile {
public:
    // Throws std::runtime_error with the reason when the file cannot be made.
    WavFile(const std::string& path, unsigned samplesPerSecond);
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Throws std::runtime_error when the write fails (a full disk).
    void write(std::span<const int16_t> samples);
    // Completes the header; the destructor does it too.
    void close();

private:
    std::string path_;
    sf_private_tag* file_;
};

} // namespace emu
