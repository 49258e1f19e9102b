#pragma once
#include "window/audio_queue.hpp"

#include <SDL.h>

#include <memory>
#include <span>

namespace emu {

// The host's audio device, fed with the sound output's samples through an
// AudioQueue: playback primes with 50 ms, fades over 5 ms, keeps at most
// 200 ms.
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

    SDL_AudioDeviceID device_ = 0;
    unsigned rate_ = 0;
    std::unique_ptr<AudioQueue> queue_;
};

} // namespace emu
