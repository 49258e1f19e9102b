#pragma once
#include <SDL.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace emu {

// The host's audio device, fed with the sound output's samples.
//
// The device pulls samples on its own thread from a queue the window fills
// once per pass. Playback starts (or restarts after running dry, as when
// paused) only with 50 ms queued, and fades in over 5 ms; running dry it
// holds the last sample and fades out over 5 ms, so neither a pause nor a
// slow pass clicks. The queue keeps at most 200 ms; beyond that (an
// emulation a little faster than the device's clock) the oldest go.
class AudioOutput {
public:
    // Opens the default device at about 44.1 kHz, mono. Throws
    // std::runtime_error with the reason when it cannot.
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    unsigned samplesPerSecond() const { return rate_; }
    SDL_AudioDeviceID device() const { return device_; }
    void queue(std::span<const int16_t> samples);

private:
    static void callback(void* self, Uint8* stream, int bytes);
    void fill(int16_t* out, size_t count);

    SDL_AudioDeviceID device_ = 0;
    unsigned rate_ = 0;
    size_t primeSamples_ = 0;
    float fadeStep_ = 0;
    // A ring of queued samples, guarded by the device's lock.
    std::vector<int16_t> ring_;
    size_t head_ = 0, size_ = 0;
    bool playing_ = false;
    int16_t last_ = 0;
    float gain_ = 0;
};

} // namespace emu
