#include "window/audio_output.hpp"

#include <algorithm>

namespace emu {

AudioOutput::AudioOutput() {
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &AudioOutput::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0)
        throw std::runtime_error(std::string("cannot open the audio output: ") + SDL_GetError());
    rate_ = unsigned(have.freq);
    primeSamples_ = rate_ / 20;
    fadeStep_ = 200.0f / float(rate_);
    ring_.resize(rate_ / 5);
    SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() { SDL_CloseAudioDevice(device_); }

void AudioOutput::queue(std::span<const int16_t> samples) {
    SDL_LockAudioDevice(device_);
    for (int16_t s : samples) {
        if (size_ == ring_.size()) {
            head_ = (head_ + 1) % ring_.size();
            --size_;
        }
        ring_[(head_ + size_) % ring_.size()] = s;
        ++size_;
    }
    SDL_UnlockAudioDevice(device_);
}

void AudioOutput::callback(void* self, Uint8* stream, int bytes) {
    static_cast<AudioOutput*>(self)->fill(reinterpret_cast<int16_t*>(stream), size_t(bytes) / 2);
}

void AudioOutput::fill(int16_t* out, size_t count) {
    if (!playing_ && size_ >= primeSamples_) playing_ = true;
    for (size_t i = 0; i < count; ++i) {
        if (playing_ && size_ > 0) {
            last_ = ring_[head_];
            head_ = (head_ + 1) % ring_.size();
            --size_;
            gain_ = std::min(1.0f, gain_ + fadeStep_);
        } else {
            playing_ = false;
            gain_ = std::max(0.0f, gain_ - fadeStep_);
        }
        out[i] = int16_t(float(last_) * gain_);
    }
}

} // namespace emu
