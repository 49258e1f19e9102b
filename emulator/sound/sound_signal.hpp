#pragma once
#include <cstdint>
#include <deque>
#include <vector>

namespace emu {

// The board's sound output as a signal in emulated time, resampled to a
// fixed rate of 16-bit samples.
//
// The eight output bits are written one at a time, so between two sample
// values the output passes through up to seven values nobody meant. Changes
// at most kSettleNs apart form one write, and the signal steps once,
// at the write's last change, to the value it leaves (a write lasts at most
// kMaxWriteNs, so a signal that never rests still comes through). Each
// output sample is the signal's mean over its period (a box filter), so a
// step falls between two samples without a click. 128 is silence and is the
// level until the first write.
class SoundSignal {
public:
    static constexpr uint64_t kSettleNs = 10'000;
    static constexpr uint64_t kMaxWriteNs = 20'000;
    static constexpr uint8_t kSilence = 128;

    // `samplesPerSecond`: output samples per emulated second.
    explicit SoundSignal(unsigned samplesPerSecond);

    // The output changed to `value` at emulated time `ns` (not before the
    // previous change).
    void change(uint64_t ns, uint8_t value);

    // Appends the samples that are final at emulated time `ns`: those whose
    // period ends kSettleNs or more before it.
    void render(uint64_t ns, std::vector<int16_t>& out);
    // Appends every sample whose period ends by `ns`: the run ends there.
    void finish(uint64_t ns, std::vector<int16_t>& out);

    // The signal starts anew at `ns` at the level `value`, as if followed
    // from there on (after the machine was put back into another state):
    // the samples before are not made.
    void restartAt(uint64_t ns, uint8_t value);

    // Everything but the rate, which belongs to the one who listens.
    template <class Archive>
    void state(Archive& a) {
        a(steps_, level_, cursorNs_, sample_, area_, writing_, writeStartNs_, lastChangeNs_, written_);
    }

private:
    struct Step {
        uint64_t ns;
        int64_t level; // value - 128
    };
    void endWrite();
    // Applies the steps up to `ns` and integrates the level up to there,
    // appending the samples that completes.
    void advance(uint64_t ns, std::vector<int16_t>& out);
    void integrate(uint64_t ns, std::vector<int16_t>& out);
    uint64_t sampleStart(uint64_t index) const;

    unsigned rate_;
    std::deque<Step> steps_; // settled, not yet integrated
    int level_ = 0;          // settled value - 128
    uint64_t cursorNs_ = 0;
    uint64_t sample_ = 0; // the sample being integrated
    int64_t area_ = 0;    // level × ns over [sampleStart(sample_), cursorNs_)

    bool writing_ = false; // a write is in progress
    uint64_t writeStartNs_ = 0, lastChangeNs_ = 0;
    uint8_t written_ = kSilence;
};

} // namespace emu
