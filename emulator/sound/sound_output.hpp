#pragma once
#include "devices/clock.hpp"
#include "devices/pins.hpp"
#include "sound/sound_pins.hpp"
#include "sound/sound_signal.hpp"

#include <cstdint>
#include <vector>

namespace emu {

// The board's sound output followed from now on, at `samplesPerSecond`
// samples per emulated second: the signal and the pins that feed it, which
// stop watching before the signal goes.
class SoundOutput {
public:
    SoundOutput(Pins& pins, const Clock& clock, unsigned samplesPerSecond)
        : clock_(clock), rate_(samplesPerSecond), signal_(samplesPerSecond), pins_(pins, clock, signal_) {}
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Appends the samples final by now.
    void render(std::vector<int16_t>& out) { signal_.render(clock_.nanos(), out); }
    // Appends every sample up to now: the run ends here.
    void finish(std::vector<int16_t>& out) { signal_.finish(clock_.nanos(), out); }

    unsigned samplesPerSecond() const { return rate_; }

    // The follower's state, for a snapshot of the machine it follows.
    template <class Archive>
    void state(Archive& a) {
        a(signal_, pins_);
    }
    // The machine has been put into a state this follower did not follow:
    // the signal goes on from now, at the pins' value.
    void restartNow() {
        pins_.resync();
        signal_.restartAt(clock_.nanos(), pins_.value());
    }

private:
    const Clock& clock_;
    unsigned rate_;
    SoundSignal signal_;
    SoundPins pins_;
};

} // namespace emu
