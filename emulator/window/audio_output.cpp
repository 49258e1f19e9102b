/*
 * Plays queued samples through SDL: queue() pushes them on the caller's thread, and SDL's audio
 * thread pulls them out through callback().
 */
#include "window/audio_output.hpp"

#include <stdexcept>
#include <string>

namespace emu {

AudioOutput::AudioOutput() {
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &AudioOutput::callback;
    want.userdata = this;
    // Only the frequency may differ from the request, so the callback can rely on mono 16-bit
    // samples.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0)
        throw std::runtime_error(std::string("cannot open the audio output: ") + SDL_GetError());
    rate_ = unsigned(have.freq);
    // Sized from the actual rate, as 50, 5 and 200 ms of samples, and created before unpausing
    // because the callback dereferences it.
    queue_ = std::make_unique<AudioQueue>(rate_ / 20, rate_ / 200, rate_ / 5);
    SDL_PauseAudioDevice(device_, 0); // the device opens paused: the callback runs from here on
}

AudioOutput::~AudioOutput() { SDL_CloseAudioDevice(device_); }

void AudioOutput::queue(std::span<const int16_t> samples) {
    // The lock keeps the callback from running during the push.
    SDL_LockAudioDevice(device_);
    queue_->push(samples);
    SDL_UnlockAudioDevice(device_);
}

void AudioOutput::callback(void* self, Uint8* stream, int bytes) {
    static_cast<AudioOutput*>(self)->queue_->fill({reinterpret_cast<int16_t*>(stream), size_t(bytes) / 2});
}

} // namespace emu
