/*
 * Turns timed output changes into samples in two stages. change gathers a write and endWrite
 * queues its last value as a step; advance then applies the steps in time order while integrate
 * averages the level between them. render stays kSettleNs behind the present, so a write still in
 * progress cannot add a step before cursorNs_.
 */
#include "sound/sound_signal.hpp"

#include <algorithm>

namespace emu {

namespace {
constexpr uint64_t kNanosPerSecond = 1'000'000'000;
}

SoundSignal::SoundSignal(unsigned samplesPerSecond) : rate_(samplesPerSecond) {}

// Computed from the index, so rounding does not build up: at 44100 samples per second, samples 1
// and 2 start at 22675 and 45351 ns.
uint64_t SoundSignal::sampleStart(uint64_t index) const { return index * kNanosPerSecond / rate_; }

void SoundSignal::change(uint64_t ns, uint8_t value) {
    if (writing_ && (ns - lastChangeNs_ > kSettleNs || ns - writeStartNs_ > kMaxWriteNs)) endWrite();
    if (!writing_) {
        writing_ = true;
        writeStartNs_ = ns;
    }
    lastChangeNs_ = ns;
    written_ = value;
}

void SoundSignal::restartAt(uint64_t ns, uint8_t value) {
    steps_.clear();
    writing_ = false;
    written_ = value;
    level_ = int(value) - kSilence;
    sample_ = ns / kNanosPerSecond * rate_ + ns % kNanosPerSecond * rate_ / kNanosPerSecond;
    cursorNs_ = sampleStart(sample_);
    // The part of the sample before ns counts at the new level too, so the first sample is not
    // pulled towards silence.
    area_ = int64_t(level_) * int64_t(ns - cursorNs_);
    cursorNs_ = ns;
}

void SoundSignal::endWrite() {
    writing_ = false;
    steps_.push_back({lastChangeNs_, int(written_) - kSilence});
}

void SoundSignal::render(uint64_t ns, std::vector<int16_t>& out) {
    if (writing_ && ns - lastChangeNs_ > kSettleNs) endWrite();
    if (ns > kSettleNs) advance(ns - kSettleNs, out);
}

void SoundSignal::finish(uint64_t ns, std::vector<int16_t>& out) {
    if (writing_) endWrite();
    advance(ns, out);
}

void SoundSignal::advance(uint64_t ns, std::vector<int16_t>& out) {
    while (!steps_.empty() && steps_.front().ns <= ns) {
        integrate(steps_.front().ns, out);
        level_ = steps_.front().level;
        steps_.pop_front();
    }
    integrate(ns, out);
}

void SoundSignal::integrate(uint64_t ns, std::vector<int16_t>& out) {
    while (ns > cursorNs_) {
        uint64_t start = sampleStart(sample_);
        uint64_t end = sampleStart(sample_ + 1);
        uint64_t upTo = std::min(ns, end);
        area_ += int64_t(level_) * int64_t(upTo - cursorNs_);
        cursorNs_ = upTo;
        // An unfinished sample keeps its area_ for the next call.
        if (upTo < end) break;
        // The mean level over the sample's period, as a 16-bit sample.
        int64_t period = int64_t(end - start);
        // Half a period, signed like the area, rounds to nearest; a steady level of 64 gives
        // 16384.
        int64_t mean = (area_ * 256 + (area_ >= 0 ? period / 2 : -period / 2)) / period;
        out.push_back(int16_t(std::clamp<int64_t>(mean, -32768, 32767)));
        area_ = 0;
        ++sample_;
    }
}

} // namespace emu
