#include "devices/pins.hpp"

#include <algorithm>

namespace emu {

Pins::Pins() {
    for (unsigned port = 0; port < kPorts; ++port) updateInput(port);
}

void Pins::setDirection(unsigned port, uint32_t value) {
    direction_[port] = value;
    update(port);
}

void Pins::setPullUp(unsigned port, unsigned pin, bool pullUp) {
    uint32_t bit = 1u << pin;
    pullUp_[port] = pullUp ? (pullUp_[port] | bit) : (pullUp_[port] & ~bit);
    updateInput(port);
}

void Pins::drive(unsigned port, unsigned pin, bool high) {
    uint32_t bit = 1u << pin;
    driven_[port] |= bit;
    drivenHigh_[port] = high ? (drivenHigh_[port] | bit) : (drivenHigh_[port] & ~bit);
    updateInput(port);
}

void Pins::release(unsigned port, unsigned pin) {
    driven_[port] &= ~(1u << pin);
    updateInput(port);
}

void Pins::reset() {
    for (unsigned port = 0; port < kPorts; ++port) {
        output_[port] = 0;
        direction_[port] = 0;
        update(port);
    }
}

void Pins::setWatchMask(PinObserver& observer, unsigned port, uint32_t mask, uint32_t risingOnly) {
    auto& list = watches_[port];
    auto it = std::find_if(list.begin(), list.end(), [&](const Watch& w) { return w.observer == &observer; });
    if (it == list.end() && mask != 0)
        list.push_back({&observer, mask, risingOnly & mask});
    else if (it != list.end() && mask != 0)
        *it = {&observer, mask, risingOnly & mask};
    else if (it != list.end())
        list.erase(it); // an observer of nothing is not asked
    watched_[port] = 0;
    watchedRising_[port] = ~0u;
    for (const Watch& w : list) {
        watched_[port] |= w.mask;
        watchedRising_[port] &= w.risingOnly | ~w.mask;
    }
    watchedRising_[port] &= watched_[port];
    soleObserver_[port] = list.size() == 1 ? list.front().observer : nullptr;
}

void Pins::notify(unsigned port, uint32_t before, uint32_t after) {
    for (const Watch& w : watches_[port]) {
        if (heard(before ^ after, after, w.mask, w.risingOnly)) w.observer->pinsChanged(port, before, after);
    }
}

void Pins::updateInput(unsigned port) {
    input_[port] = (driven_[port] & drivenHigh_[port]) | (~driven_[port] & pullUp_[port]);
    update(port);
}

} // namespace emu
