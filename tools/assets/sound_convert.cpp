/*
 * Loads a whole sound as floats, averages its channels, resamples the result if the rates differ,
 * and turns it into unsigned bytes around 128. The file's own rate goes from readMono to resample
 * through an out parameter. Each stage holds the complete sound in memory, and failures leave as
 * AssetError.
 */
#include "sound_convert.hpp"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "asset_error.hpp"

namespace assets {
namespace {

struct SoundFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// The file's frames, each the mean of its channels.
std::vector<float> readMono(const std::string& path, int& fileRate) {
    // Asking for the size first gives a missing file and an empty one their own messages, before
    // libsndfile tries to recognise the format.
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (error) throw AssetError("cannot read: " + error.message());
    if (size == 0) throw AssetError("empty file");
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SoundFileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) throw AssetError(std::string("not a sound file: ") + sf_strerror(nullptr));
    if (info.frames <= 0) throw AssetError("the sound has no samples");
    std::vector<float> interleaved(size_t(info.frames) * info.channels);
    sf_count_t got = sf_readf_float(file.get(), interleaved.data(), info.frames);
    if (got <= 0) throw AssetError("cannot read the samples: " + std::string(sf_strerror(file.get())));
    // Sized by the frames really read, so a file shorter than its header claims does not end in
    // made-up silence.
    std::vector<float> mono(static_cast<size_t>(got));
    for (size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c) sum += interleaved[i * info.channels + c];
        mono[i] = sum / float(info.channels);
    }
    fileRate = info.samplerate;
    return mono;
}

std::vector<float> resample(const std::vector<float>& in, int fromRate, uint32_t toRate) {
    if (uint32_t(fromRate) == toRate) return in;
    // Output over input, as libsamplerate expects: 44100 to 11025 gives 0.25, so 1000 frames need
    // 250 and the buffer has room for 266.
    double ratio = double(toRate) / fromRate;
    std::vector<float> out(size_t(std::ceil(in.size() * ratio)) + 16);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = long(in.size());
    data.data_out = out.data();
    data.output_frames = long(out.size());
    data.src_ratio = ratio;
    int status = src_simple(&data, SRC_SINC_BEST_QUALITY, 1);
    if (status != 0) throw AssetError(std::string("cannot resample: ") + src_strerror(status));
    // The converter decides how many frames it makes; the spare room is cut off.
    out.resize(size_t(data.output_frames_gen));
    return out;
}

} // namespace

ConvertedSound convertSound(const std::string& path, uint32_t rate) {
    int fileRate = 0;
    std::vector<float> mono = readMono(path, fileRate);
    ConvertedSound sound;
    sound.rate = rate;
    for (float value : resample(mono, fileRate, rate)) {
        // 0 gives 128, 1.0 gives 255 and -1.0 gives 1. Resampling can overshoot the range, so 1.1
        // would give 268 and is clamped to 255.
        long sample = 128 + std::lround(value * 127.0f);
        sound.samples.push_back(uint8_t(std::clamp(sample, 0L, 255L)));
    }
    // Resampling a very short sound to a lower rate may yield no frames.
    if (sound.samples.empty())
        throw AssetError("the sound is too short to give a sample at " + std::to_string(rate));
    return sound;
}

} // namespace assets
