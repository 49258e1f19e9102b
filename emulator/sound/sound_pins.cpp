/*
 * Combines pins of two ports into the converter's 8-bit input and passes its changes to
 * SoundSignal with the clock's time. The watch masks limit notifications to these pins from
 * construction to destruction, and last_ filters out those that leave the value as it was.
 */
#include "sound/sound_pins.hpp"

#include "devices/wiring.hpp"

namespace emu {

namespace {
constexpr unsigned kLowPort = wiring::kSoundLow.port, kLowShift = wiring::kSoundLow.pin;     // bits 0..3
constexpr unsigned kHighPort = wiring::kSoundHigh.port, kHighShift = wiring::kSoundHigh.pin; // bits 4..7
constexpr uint32_t kLowMask = 0xFu << kLowShift;
constexpr uint32_t kHighMask = 0xFu << kHighShift;
} // namespace

SoundPins::SoundPins(Pins& pins, const Clock& clock, SoundSignal& signal)
    : pins_(pins), clock_(clock), signal_(signal), last_(value()) {
    pins_.setWatchMask(*this, kLowPort, kLowMask);
    pins_.setWatchMask(*this, kHighPort, kHighMask);
}

SoundPins::~SoundPins() {
    pins_.setWatchMask(*this, kLowPort, 0);
    pins_.setWatchMask(*this, kHighPort, 0);
}

uint8_t SoundPins::value() const {
    bool driven = (pins_.direction(kLowPort) & kLowMask) == kLowMask &&
                  (pins_.direction(kHighPort) & kHighMask) == kHighMask;
    if (!driven) return SoundSignal::kSilence;
    // Low bits 0x5 and high bits 0xA give 0xA5.
    return uint8_t(((pins_.level(kLowPort) & kLowMask) >> kLowShift) |
                   (((pins_.level(kHighPort) & kHighMask) >> kHighShift) << 4));
}

// The arguments are not enough, since the value depends on both ports and on pin directions.
void SoundPins::pinsChanged(unsigned, uint32_t, uint32_t) {
    uint8_t now = value();
    if (now == last_) return;
    last_ = now;
    signal_.change(clock_.nanos(), now);
}

} // namespace emu
