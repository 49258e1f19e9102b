#pragma once
#include "devices/clock.hpp"
#include "devices/pins.hpp"
#include "sound/sound_signal.hpp"

namespace emu {

// The board's sound output: an 8-bit digital-to-analogue converter on the
// pins of wiring.hpp, four for bits 0..3 and four for 4..7. It hears the pins
// change and tells the signal, at the clock's time. While any of the eight
// pins is an input, the converter is not driven and the output is silence.
class SoundPins final : public PinObserver {
public:
    SoundPins(Pins& pins, const Clock& clock, SoundSignal& signal);
    ~SoundPins() override;

    // The converter's input now.
    uint8_t value() const;
    // Takes the converter's input as it is now without telling the signal.
    void resync() { last_ = value(); }

    void pinsChanged(unsigned port, uint32_t before, uint32_t after) override;

    template <class Archive>
    void state(Archive& a) {
        a(last_);
    }

private:
    Pins& pins_;
    const Clock& clock_;
    SoundSignal& signal_;
    uint8_t last_;
};

} // namespace emu
