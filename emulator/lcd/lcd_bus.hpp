#pragma once
#include "devices/pins.hpp"
#include "devices/wiring.hpp"
#include "lcd/lcd_controller.hpp"

namespace emu {

// The controller's side of the parallel bus, on the pins of wiring.hpp: CD
// (low: index, high: data), WR (the bus value is taken on its rising edge),
// RD (a write strobe while RD is low is ignored), RES (low holds the
// controller in reset) and D0..D15.
class LcdBus final : private PinObserver {
public:
    static constexpr unsigned kCdPort = wiring::kLcdCd.port, kCdPin = wiring::kLcdCd.pin;
    static constexpr unsigned kControlPort = wiring::kLcdWr.port;
    static constexpr unsigned kResPin = wiring::kLcdRes.pin, kWrPin = wiring::kLcdWr.pin,
                              kRdPin = wiring::kLcdRd.pin;
    static constexpr unsigned kDataPort = wiring::kLcdD0.port, kDataShift = wiring::kLcdD0.pin;

    LcdBus(Pins& pins, LcdController& lcd);

private:
    void pinsChanged(unsigned port, uint32_t before, uint32_t after) override;
    // A change of RES, out of line: with the call to setReset in
    // pinsChanged, every pixel's strobe would save and restore registers for
    // it (a sixth more host instructions here).
    void resChanged(uint32_t before, uint32_t after);
    // A rising edge of WR while RES and RD are high takes the bus value.
    void strobe(uint32_t before, uint32_t after) {
        if (!(after & ~before & kWr) || (after & (kRes | kRd)) != (kRes | kRd)) return;
        const uint16_t value = static_cast<uint16_t>(pins_.level(kDataPort) >> kDataShift);
        if (pins_.level(kCdPort, kCdPin))
            lcd_.writeData(value);
        else
            lcd_.writeIndex(value);
    }
    static constexpr uint32_t kRes = 1u << kResPin;
    static constexpr uint32_t kWr = 1u << kWrPin;
    static constexpr uint32_t kRd = 1u << kRdPin;

    Pins& pins_;
    LcdController& lcd_;
};

} // namespace emu
