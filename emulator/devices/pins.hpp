#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace emu {

// Sees pin levels change on one port.
class PinObserver {
public:
    virtual ~PinObserver() = default;
    virtual void pinsChanged(unsigned port, uint32_t before, uint32_t after) = 0;
};

// The levels of the pins of GPIO ports 0..2, one model shared by everything
// that drives or watches a pin: GPIO drives outputs, the board drives the
// buttons, IOCON sets the pull resistors; pin interrupts, the LCD and the
// GPIO read registers watch the levels.
//
// A pin configured as an output shows its output latch. An input shows what
// the board drives onto it, else its pull resistor: high with the pull-up,
// low otherwise (pull-down, no pull, repeater).
class Pins {
public:
    static constexpr unsigned kPorts = 3;

    Pins();

    uint32_t level(unsigned port) const { return level_[port]; }
    bool level(unsigned port, unsigned pin) const { return (level_[port] >> pin) & 1; }
    uint32_t output(unsigned port) const { return output_[port]; }
    uint32_t direction(unsigned port) const { return direction_[port]; }

    void setOutput(unsigned port, uint32_t value) {
        output_[port] = value;
        update(port);
    }
    void setDirection(unsigned port, uint32_t value);
    void setPullUp(unsigned port, unsigned pin, bool pullUp);
    // The board drives the pin to `high`, or stops driving it.
    void drive(unsigned port, unsigned pin, bool high);
    void release(unsigned port, unsigned pin);

    // Chip reset: outputs low, every pin an input. What the board drives and
    // the pull resistors (set by IOCON's own reset) are left alone.
    void reset();

    // From now on the observer hears of changes of the pins in `mask` on
    // `port` (and no others there); of those in `risingOnly` too, only when
    // they go high (a strobe taken on its rising edge).
    void setWatchMask(PinObserver& observer, unsigned port, uint32_t mask, uint32_t risingOnly = 0);

private:
    void updateInput(unsigned port);
    void update(unsigned port) {
        uint32_t after = (output_[port] & direction_[port]) | (input_[port] & ~direction_[port]);
        uint32_t before = level_[port];
        level_[port] = after;
        if (!heard(before ^ after, after, watched_[port], watchedRising_[port])) return;
        // One observer on the port (the LCD's strobe, say) hears exactly what
        // the port's own masks let through, and is called from here.
        if (PinObserver* observer = soleObserver_[port])
            observer->pinsChanged(port, before, after);
        else
            notify(port, before, after);
    }
    // Of the pins that changed, those an observer of `mask` and `risingOnly` hears.
    static bool heard(uint32_t changed, uint32_t after, uint32_t mask, uint32_t risingOnly) {
        return changed & mask & (after | ~risingOnly);
    }
    // Several observers: each hears the changes of its own masks.
    void notify(unsigned port, uint32_t before, uint32_t after);

    struct Watch {
        PinObserver* observer;
        uint32_t mask;
        uint32_t risingOnly;
    };
    std::array<uint32_t, kPorts> output_{};
    std::array<uint32_t, kPorts> direction_{};
    std::array<uint32_t, kPorts> pullUp_{};
    std::array<uint32_t, kPorts> driven_{};
    std::array<uint32_t, kPorts> drivenHigh_{};
    std::array<uint32_t, kPorts> input_{}; // what the inputs read
    std::array<uint32_t, kPorts> level_{};
    std::array<std::vector<Watch>, kPorts> watches_;
    // The union of the watch masks, and of the pins that every observer of
    // them hears on their rising edge only.
    std::array<uint32_t, kPorts> watched_{};
    std::array<uint32_t, kPorts> watchedRising_{};
    std::array<PinObserver*, kPorts> soleObserver_{}; // null unless one observer watches the port
};

} // namespace emu
