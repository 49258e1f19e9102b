/*
 * Evens out bursts of samples into a steady stream, one gain ramp covering both the start and the
 * dry spell.
 */
#include "window/audio_queue.hpp"

#include <algorithm>

namespace emu {

AudioQueue::AudioQueue(size_t primeSamples, size_t fadeSamples, size_t capacity)
    : prime_(primeSamples), fadeStep_(1.0f / float(fadeSamples)), ring_(capacity) {}

void AudioQueue::push(std::span<const int16_t> samples) {
    for (int16_t s : samples) {
        // Dropping the oldest before writing keeps size_ from passing the ring's length.
        if (size_ == ring_.size()) {
            head_ = (head_ + 1) % ring_.size();
            --size_;
        }
        ring_[(head_ + size_) % ring_.size()] = s;
        ++size_;
    }
}

void AudioQueue::fill(std::span<int16_t> out) {
    if (!playing_ && size_ >= prime_) playing_ = true;
    for (int16_t& sample : out) {
        if (playing_ && size_ > 0) {
            last_ = ring_[head_];
            head_ = (head_ + 1) % ring_.size();
            --size_;
            gain_ = std::min(1.0f, gain_ + fadeStep_);
        } else {
            playing_ = false;
            // last_ stays put while the gain falls: with a 50-sample fade, 16384 loses about 328 a
            // sample.
            gain_ = std::max(0.0f, gain_ - fadeStep_);
        }
        sample = int16_t(float(last_) * gain_);
    }
}

} // namespace emu
