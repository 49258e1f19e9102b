#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace emu {

// The samples between the window, which queues them once per pass, and the
// audio device, which takes them on its own thread (the caller guards both
// sides with the device's lock).
//
// Playback starts (or restarts after running dry, as when paused) only once
// `primeSamples` are queued, and fades in over `fadeSamples`; running dry it
// holds the last sample and fades out over as many, so neither a pause nor a
// slow pass clicks. At most `capacity` samples are kept; beyond that (an
// emulation a little faster than the device's clock) the oldest go.
class AudioQueue {
public:
    AudioQueue(size_t primeSamples, size_t fadeSamples, size_t capacity);

    void push(std::span<const int16_t> samples);
    // Fills `out` for the device.
    void fill(std::span<int16_t> out);

private:
    size_t prime_;
    float fadeStep_;
    std::vector<int16_t> ring_;
    size_t head_ = 0, size_ = 0;
    bool playing_ = false;
    int16_t last_ = 0;
    float gain_ = 0;
};

} // namespace emu
