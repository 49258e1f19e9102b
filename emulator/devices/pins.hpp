#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace emu {

// Sees pin levels change on one port, and pins turn between input and output
// (then `before` may equal `after`).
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

    // What a change of a port's outputs needs, in 32 bytes.
    struct Port {
        uint32_t output = 0;
        uint32_t direction = 0;
        uint32_t inputLevels = 0; // the levels of the pins that are inputs
        // The union of the watch masks, and the pins of it that some observer
        // hears on both edges.
        uint32_t watched = 0;
        uint32_t bothEdges = 0;
        unsigned index = 0; // the port's number, for the observer (cheaper kept than derived)
        // The port's one observer, or the fan-out to several; null while
        // nobody watches.
        PinObserver* observer = nullptr;

        uint32_t level() const { return (output & direction) | inputLevels; }
    };

    Pins();

    // A port, for a register block that writes its outputs at every store
    // (the GPIO port registers): setOutput without the look-up.
    Port& port(unsigned port) { return ports_[port]; }

    uint32_t level(unsigned port) const { return ports_[port].level(); }
    bool level(unsigned port, unsigned pin) const { return (level(port) >> pin) & 1; }
    uint32_t output(unsigned port) const { return ports_[port].output; }
    uint32_t direction(unsigned port) const { return ports_[port].direction; }

    // Most stores change no level that anyone watches: a data bus, or a
    // strobe's falling edge.
    void setOutput(unsigned port, uint32_t value) { setOutput(ports_[port], value); }
    static void setOutput(Port& p, uint32_t value) {
        const uint32_t changed = (p.output ^ value) & p.direction;
        p.output = value;
        // The levels that changed are those of outputs: they are the value's.
        if (heard(changed, value, p.watched, p.bothEdges)) tell(p, p.level() ^ changed, p.level());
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

    // The levels and what makes them; the watches are wiring. Observers are
    // not told of a state read back: it is the state they kept too.
    template <class Archive>
    void state(Archive& a) {
        for (unsigned p = 0; p < kPorts; ++p)
            a(ports_[p].output, ports_[p].direction, ports_[p].inputLevels, inputs_[p].pullUp,
              inputs_[p].driven, inputs_[p].drivenHigh);
    }

private:
    struct Watch {
        PinObserver* observer;
        uint32_t mask;
        uint32_t bothEdges; // the pins of the mask it hears on both edges
    };
    // What makes the inputs' levels, and who watches.
    struct PortInputs {
        uint32_t pullUp = 0;
        uint32_t driven = 0;
        uint32_t drivenHigh = 0;
        std::vector<Watch> watches;
    };

    // `turned`: the pins whose direction changed; their observers hear of it
    // even at an unchanged level.
    void updateInput(unsigned port, uint32_t before, uint32_t turned = 0);
    // Each observer of the port that hears the change, or a turn of its pins.
    void tellEach(unsigned port, uint32_t before, uint32_t after, uint32_t turned) const;
    // Levels on the port changed, some of them heard.
    // One observer on the port (the LCD's strobe, say) hears exactly what the
    // port's own masks let through and is called straight from here.
    static void tell(const Port& p, uint32_t before, uint32_t after) {
        p.observer->pinsChanged(p.index, before, after);
    }
    // Of the pins that changed, those an observer of `mask` hears, when it
    // hears those of `bothEdges` on both edges and the others when they rise.
    static bool heard(uint32_t changed, uint32_t after, uint32_t mask, uint32_t bothEdges) {
        return changed & mask & (after | bothEdges);
    }
    // Several observers: each hears the changes of its own masks.
    class FanOut final : public PinObserver {
    public:
        explicit FanOut(const Pins& pins) : pins_(pins) {}
        void pinsChanged(unsigned port, uint32_t before, uint32_t after) override;

    private:
        const Pins& pins_;
    };

    std::array<Port, kPorts> ports_{};
    std::array<PortInputs, kPorts> inputs_{};
    FanOut fanOut_{*this};
};

} // namespace emu
