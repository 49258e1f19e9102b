/*
 * Works out each port's levels from latches, directions, pull-ups and what the board drives, and
 * tells the observers concerned. The input-side setters store the new cause first and then call
 * updateInput with level(), which still gives the old levels because inputLevels is a cache that
 * only updateInput renews. setWatchMask merges the observers' masks into the port, so a change is
 * first tested against one pair of masks.
 */
#include "devices/pins.hpp"

#include <algorithm>

namespace emu {

Pins::Pins() {
    for (unsigned port = 0; port < kPorts; ++port) {
        ports_[port].index = port;
        updateInput(port, level(port));
    }
}

void Pins::setDirection(unsigned port, uint32_t value) {
    // Taken before the direction changes, because level() uses it to choose the latch bits.
    const uint32_t before = level(port);
    const uint32_t turned = ports_[port].direction ^ value;
    ports_[port].direction = value;
    updateInput(port, before, turned);
}

void Pins::setPullUp(unsigned port, unsigned pin, bool pullUp) {
    uint32_t bit = 1u << pin;
    uint32_t& pullUps = inputs_[port].pullUp;
    pullUps = pullUp ? (pullUps | bit) : (pullUps & ~bit);
    updateInput(port, level(port));
}

void Pins::drive(unsigned port, unsigned pin, bool high) {
    uint32_t bit = 1u << pin;
    PortInputs& p = inputs_[port];
    p.driven |= bit;
    p.drivenHigh = high ? (p.drivenHigh | bit) : (p.drivenHigh & ~bit);
    updateInput(port, level(port));
}

void Pins::release(unsigned port, unsigned pin) {
    inputs_[port].driven &= ~(1u << pin);
    updateInput(port, level(port));
}

void Pins::reset() {
    for (unsigned port = 0; port < kPorts; ++port) {
        const uint32_t before = level(port);
        const uint32_t turned = ports_[port].direction;
        ports_[port].output = 0;
        ports_[port].direction = 0;
        updateInput(port, before, turned);
    }
}

void Pins::setWatchMask(PinObserver& observer, unsigned port, uint32_t mask, uint32_t risingOnly) {
    Port& p = ports_[port];
    auto& list = inputs_[port].watches;
    auto it = std::find_if(list.begin(), list.end(), [&](const Watch& w) { return w.observer == &observer; });
    if (it == list.end() && mask != 0)
        list.push_back({&observer, mask, mask & ~risingOnly});
    else if (it != list.end() && mask != 0)
        *it = {&observer, mask, mask & ~risingOnly};
    else if (it != list.end())
        list.erase(it); // an observer of nothing is not asked
    p.watched = 0;
    p.bothEdges = 0;
    for (const Watch& w : list) {
        p.watched |= w.mask;
        p.bothEdges |= w.bothEdges;
    }
    // Entries with an empty mask are not kept, so observer is null exactly when watched is 0, and
    // tell() is not reached without one.
    p.observer = list.empty() ? nullptr : list.size() == 1 ? list.front().observer : &fanOut_;
}

void Pins::FanOut::pinsChanged(unsigned port, uint32_t before, uint32_t after) {
    pins_.tellEach(port, before, after, 0);
}

void Pins::tellEach(unsigned port, uint32_t before, uint32_t after, uint32_t turned) const {
    for (const Watch& w : inputs_[port].watches) {
        // The port's masks are unions, so each observer is tested again: one may want both edges
        // of a pin that another hears only rising. An observer must not call setWatchMask for this
        // port from here, as that can change the list being walked.
        if (heard(before ^ after, after, w.mask, w.bothEdges) || (turned & w.mask))
            w.observer->pinsChanged(port, before, after);
    }
}

// The inputs' levels again, after a change of what makes them or of the
// direction; `before`: the port's levels before that change.
void Pins::updateInput(unsigned port, uint32_t before, uint32_t turned) {
    const PortInputs& in = inputs_[port];
    // The board wins over the pull-up: driven 01, drivenHigh 00 and pullUp 11 give 10.
    const uint32_t input = (in.driven & in.drivenHigh) | (~in.driven & in.pullUp);
    ports_[port].inputLevels = input & ~ports_[port].direction;
    const Port& p = ports_[port];
    const uint32_t after = p.level();
    if (turned & p.watched)
        tellEach(port, before, after, turned);
    else if (heard(before ^ after, after, p.watched, p.bothEdges))
        tell(p, before, after);
}

} // namespace emu
