/*
 * Streams samples into a WAV file through one libsndfile handle, which is null once closed, so
 * write() must come before close().
 */
#include "sound/wav_file.hpp"

#include <sndfile.h>

#include <stdexcept>

namespace emu {

WavFile::WavFile(const std::string& path, unsigned samplesPerSecond) : path_(path) {
    SF_INFO info{};
    info.samplerate = int(samplesPerSecond);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    file_ = sf_open(path.c_str(), SFM_WRITE, &info);
    // No handle exists after a failed open, so the error is asked for with null.
    if (!file_) throw std::runtime_error("cannot write the WAV file " + path + ": " + sf_strerror(nullptr));
}

WavFile::~WavFile() { close(); }

void WavFile::write(std::span<const int16_t> samples) {
    if (samples.empty()) return;
    if (sf_write_short(file_, samples.data(), sf_count_t(samples.size())) != sf_count_t(samples.size()))
        throw std::runtime_error("writing " + path_ + " failed: " + sf_strerror(file_));
}

void WavFile::close() {
    // The null check lets the destructor follow an explicit close() harmlessly.
    if (file_) sf_close(file_);
    file_ = nullptr;
}

} // namespace emu
