/*
 * Keeps one configuration word per pin and passes its pull resistor mode to the shared Pins model,
 * at reset and at each store. pinAt maps offsets to pins and decides which offsets exist; read,
 * write and reset all go through it.
 */
#include "devices/iocon.hpp"

namespace emu {

namespace {
constexpr uint32_t kResetValue = 0x90;
constexpr uint32_t kModePullUp = 2;
} // namespace

Iocon::Iocon(Pins& pins) : pins_(pins) { reset(); }

bool Iocon::pinAt(uint32_t offset, unsigned& port, unsigned& pin) {
    if (offset < 0x060) {
        port = 0;
        pin = offset / 4;
        return pin < 24;
    }
    if (offset < 0x0E0) {
        port = 1;
        pin = (offset - 0x060) / 4;
        return true;
    }
    port = 2;
    // Port 2 is split: pins 0 and 1 sit at 0x0F0 and 0x0F4, pins 2 to 23 from 0x0FC to 0x150.
    if (offset == 0x0F0 || offset == 0x0F4) {
        pin = (offset - 0x0F0) / 4;
        return true;
    }
    if (offset >= 0x0FC && offset < kWords * 4) {
        pin = 2 + (offset - 0x0FC) / 4;
        return true;
    }
    return false;
}

bool Iocon::read(uint32_t offset, uint32_t& value) {
    unsigned port, pin;
    if (!pinAt(offset, port, pin)) return false;
    value = regs_[offset / 4];
    return true;
}

bool Iocon::write(uint32_t offset, uint32_t value) {
    unsigned port, pin;
    if (!pinAt(offset, port, pin)) return false;
    regs_[offset / 4] = value;
    applyPull(port, pin, value);
    return true;
}

void Iocon::reset() {
    for (uint32_t offset = 0; offset < kWords * 4; offset += 4) {
        unsigned port, pin;
        if (pinAt(offset, port, pin)) {
            regs_[offset / 4] = kResetValue;
            applyPull(port, pin, kResetValue);
        }
    }
}

void Iocon::applyPull(unsigned port, unsigned pin, uint32_t value) {
    // For kResetValue, 0x90 >> 3 is 0x12, whose low two bits are 2: pull-up.
    pins_.setPullUp(port, pin, ((value >> kModeShift) & 3) == kModePullUp);
}

} // namespace emu
