/*
 * Turns pin changes into interrupt line changes for eight channels. Pins reports a change through
 * pinsChanged, which records edges; status() works out the active channels from those records, the
 * enables and the current levels; updateLines passes on just the differences. A change of the
 * registers, the selection or the pins must therefore end in updateLines. A change of the
 * selection also needs updateWatches, or Pins would go on reporting the old pins.
 */
#include "devices/pin_interrupts.hpp"

namespace emu {

namespace {
using enum PinInterrupts::Register;

constexpr uint32_t kChannelMask = 0xFF;

// Pin numbers as PINTSEL counts them: port 0 has 24 pins, port 1 has 32.
struct PortPin {
    unsigned port;
    unsigned pin;
};
// Number 30 is port 1 pin 6. From 80 on, out is left unset, so callers must test the result before
// using it.
bool portPinOf(uint32_t number, PortPin& out) {
    if (number < 24)
        out = {0, number};
    else if (number < 56)
        out = {1, number - 24};
    else if (number < 80)
        out = {2, number - 56};
    else
        return false;
    return true;
}
} // namespace

PinInterrupts::PinInterrupts(Pins& pins, InterruptLines& lines) : pins_(pins), lines_(lines) {
    // selected_ starts as zeros, so all eight channels watch port 0 pin 0 until select() is
    // called.
    updateWatches();
}

bool PinInterrupts::read(uint32_t offset, uint32_t& value) {
    switch (offset) {
    case ISEL:
        value = isel_;
        return true;
    case IENR:
        value = ienr_;
        return true;
    case IENF:
        value = ienf_;
        return true;
    case SIENR:
    case CIENR:
    case SIENF:
    case CIENF:
        value = 0;
        return true; // write-only
    case RISE:
        value = rise_;
        return true;
    case FALL:
        value = fall_;
        return true;
    case IST:
        value = status();
        return true;
    case PMCTRL:
        value = pmctrl_;
        return true;
    case PMSRC:
        value = pmsrc_;
        return true;
    case PMCFG:
        value = pmcfg_;
        return true;
    default:
        return false;
    }
}

bool PinInterrupts::write(uint32_t offset, uint32_t value) {
    value &= (offset >= PMCTRL) ? 0xFFFFFFFFu : kChannelMask;
    switch (offset) {
    case ISEL:
        isel_ = value;
        break;
    case IENR:
        ienr_ = value;
        break;
    case SIENR:
        ienr_ |= value;
        break;
    case CIENR:
        ienr_ &= ~value;
        break;
    case IENF:
        ienf_ = value;
        break;
    case SIENF:
        ienf_ |= value;
        break;
    case CIENF:
        ienf_ &= ~value;
        break;
    case RISE:
        rise_ &= ~value;
        break;
    case FALL:
        fall_ &= ~value;
        break;
    case IST:
        // The value is split by mode: with isel_ 0x02, writing 0x03 clears both edge records of
        // channel 0 and toggles bit 1 of ienf_.
        rise_ &= ~(value & ~isel_);
        fall_ &= ~(value & ~isel_);
        ienf_ ^= value & isel_;
        break;
    case PMCTRL:
        pmctrl_ = value;
        break;
    case PMSRC:
        pmsrc_ = value;
        break;
    case PMCFG:
        pmcfg_ = value;
        break;
    default:
        return false;
    }
    updateLines();
    return true;
}

void PinInterrupts::reset() {
    isel_ = ienr_ = ienf_ = rise_ = fall_ = 0;
    pmctrl_ = pmsrc_ = pmcfg_ = 0;
    // lineState_ still holds the old lines, which is how updateLines finds those to lower.
    // selected_ is left alone here.
    updateLines();
}

void PinInterrupts::select(unsigned channel, uint32_t pinNumber) {
    selected_[channel] = pinNumber;
    updateWatches();
    updateLines();
}

uint32_t PinInterrupts::status() const {
    uint32_t level = 0;
    for (unsigned n = 0; n < kChannels; ++n) level |= uint32_t(selectedLevel(n)) << n;
    uint32_t edge = ((rise_ & ienr_) | (fall_ & ienf_)) & ~isel_;
    // A level channel is active when the pin equals its ienf_ bit: a low pin with ienf_ 0 gives
    // XOR 0, inverted to 1.
    uint32_t levelActive = ienr_ & ~(level ^ ienf_) & isel_;
    return edge | levelActive;
}

void PinInterrupts::pinsChanged(unsigned port, uint32_t before, uint32_t after) {
    for (unsigned n = 0; n < kChannels; ++n) {
        PortPin p;
        if (!portPinOf(selected_[n], p) || p.port != port) continue;
        uint32_t bit = 1u << p.pin;
        // A pin that only turned between input and output at the same level has equal bits here
        // and records no edge.
        if (!((before ^ after) & bit)) continue;
        if (after & bit)
            rise_ |= 1u << n;
        else
            fall_ |= 1u << n;
    }
    updateLines();
}

void PinInterrupts::updateWatches() {
    std::array<uint32_t, Pins::kPorts> masks{};
    for (uint32_t number : selected_) {
        PortPin p;
        if (portPinOf(number, p)) masks[p.port] |= 1u << p.pin;
    }
    // Zero masks are passed too, so a port that no channel selects any more stops being watched.
    for (unsigned port = 0; port < Pins::kPorts; ++port) pins_.setWatchMask(*this, port, masks[port]);
}

void PinInterrupts::updateLines() {
    uint32_t now = status();
    uint32_t changed = now ^ lineState_;
    lineState_ = now;
    for (unsigned n = 0; n < kChannels; ++n) {
        if (changed & (1u << n)) lines_.setIrqLine(n, (now >> n) & 1);
    }
}

bool PinInterrupts::selectedLevel(unsigned channel) const {
    PortPin p;
    return portPinOf(selected_[channel], p) && pins_.level(p.port, p.pin);
}

} // namespace emu
