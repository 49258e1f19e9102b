#pragma once
#include <cstdint>

namespace emu {

// Paces emulated time to the wall clock: at `speed` emulated seconds per
// wall second, the emulated time to run to at each pass. A pass never asks
// for more than kMaxLagNs of wall time's worth: a host that falls behind
// drops the debt instead of racing to catch up. Speed 0 runs as fast as the
// host can, kMaxSliceNs of emulated time per pass, so the window stays
// responsive.
class Pacer {
public:
    static constexpr uint64_t kMaxLagNs = 100'000'000;
    static constexpr uint64_t kMaxSliceNs = 50'000'000;

    explicit Pacer(double speed) : speed_(speed) {}

    // Pacing starts (or resumes after a pause) now.
    void start(uint64_t wallNs, uint64_t emulatedNs);
    // The emulated time to run to at `wallNs`, the machine being at
    // `emulatedNs`.
    uint64_t target(uint64_t wallNs, uint64_t emulatedNs);

private:
    double speed_;
    uint64_t wallAnchor_ = 0, emulatedAnchor_ = 0;
};

} // namespace emu
