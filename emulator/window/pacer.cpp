#include "window/pacer.hpp"

namespace emu {

void Pacer::start(uint64_t wallNs, uint64_t emulatedNs) {
    wallAnchor_ = wallNs;
    emulatedAnchor_ = emulatedNs;
}

uint64_t Pacer::target(uint64_t wallNs, uint64_t emulatedNs) {
    if (speed_ == 0) return emulatedNs + kMaxSliceNs;
    uint64_t due = emulatedAnchor_ + uint64_t(double(wallNs - wallAnchor_) * speed_);
    uint64_t limit = emulatedNs + uint64_t(double(kMaxLagNs) * speed_);
    if (due > limit) {
        // Behind by too much: drop the debt, carry on from the limit.
        start(wallNs, limit);
        return limit;
    }
    return due;
}

} // namespace emu
