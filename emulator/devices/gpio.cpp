/*
 * Turns loads and stores in the GPIO block into reads of pin levels and changes of the output
 * latches in the shared Pins model. An offset falls in one of three ranges: byte pins from 0, word
 * pins from kWordPins, port registers from kPortRegisters. Word stores to the five output
 * registers can skip this decoding through portStores_, whose entries point into ports_. Both ways
 * compute the new latch in nextOutput, so they agree. Of the guest's registers, only MASK is held
 * here.
 */
#include "devices/gpio.hpp"

#include "devices/word_device.hpp"

#include <utility>

namespace emu {

namespace {
constexpr uint32_t kWordPins = 0x1000;
constexpr uint32_t kPinsPerPort = 32;

void setBit(uint32_t& word, unsigned bit, bool on) {
    word = on ? (word | (1u << bit)) : (word & ~(1u << bit));
}
} // namespace

// The output registers' word stores; DIR and MASK through write().
Gpio::Gpio(Pins& pins) : pins_(pins) {
    using enum PortRegister;
    constexpr std::pair<PortRegister, bool (*)(void*, uint32_t, uint32_t)> stores[] = {
        {Pin, storeOutput<Pin>},
        {MaskedPin, storeOutput<MaskedPin>},
        {Set, storeOutput<Set>},
        {Clear, storeOutput<Clear>},
        {Toggle, storeOutput<Toggle>}};
    for (unsigned port = 0; port < Pins::kPorts; ++port) {
        // portStores_ keeps the addresses of these entries, and the entries those of the Pins
        // ports, so neither array may move after this. The mask is read through the entry at each
        // store, so a later MASK write needs no new table.
        ports_[port].port = &pins_.port(port);
        for (const auto& [reg, store] : stores)
            portStores_[(portRegisterOffset(reg, port) - kPortRegisters) / 4] = {store, &ports_[port]};
    }
}

template <Gpio::PortRegister Reg>
bool Gpio::storeOutput(void* context, uint32_t, uint32_t value) {
    const auto& target = *static_cast<const PortTarget*>(context);
    Pins::setOutput(*target.port, nextOutput(Reg, target.port->output, value, target.mask));
    return true;
}

// The output latch after a store of `value` to an output register.
uint32_t Gpio::nextOutput(PortRegister reg, uint32_t out, uint32_t value, uint32_t mask) {
    switch (reg) {
    case PortRegister::Pin:
        return value;
    case PortRegister::MaskedPin:
        // A set MASK bit protects its pin: with out 1100, mask 1010 and value 0011 in binary, the
        // latch gives 1000 and the value 0001, so the result is 1001.
        return (out & mask) | (value & ~mask);
    case PortRegister::Set:
        return out | value;
    case PortRegister::Clear:
        return out & ~value;
    case PortRegister::Toggle:
        return out ^ value;
    default:
        __builtin_unreachable(); // DIR and MASK write no output
    }
}

// false below the port registers too (the offset wraps round).
bool Gpio::decodePortRegister(uint32_t offset, PortRegister& reg, unsigned& port) {
    // Offset 0x2204 gives group 0x204 / 0x80 = 4, which is Set, and word 0x881 % 32 = 1, so port
    // 1. Words 3 to 31 of a group belong to no port.
    const uint32_t group = (offset - kPortRegisters) / kPortGroupBytes;
    port = offset / 4 % (kPortGroupBytes / 4);
    if (port >= Pins::kPorts || group > static_cast<uint32_t>(PortRegister::Toggle)) return false;
    reg = static_cast<PortRegister>(group);
    return true;
}

bool Gpio::write(uint32_t offset, unsigned size, uint32_t value) {
    PortRegister reg;
    unsigned port;
    // Narrow stores to a port register also end in writePins, which refuses them, although read()
    // accepts narrow loads there.
    if (size != 4 || !decodePortRegister(offset, reg, port)) return writePins(offset, size, value);
    writePort(reg, port, value);
    return true;
}

void Gpio::writePort(PortRegister reg, unsigned port, uint32_t value) {
    switch (reg) {
    case PortRegister::Dir:
        pins_.setDirection(port, value);
        return;
    case PortRegister::Mask:
        ports_[port].mask = value;
        return;
    default:
        pins_.setOutput(port, nextOutput(reg, pins_.output(port), value, ports_[port].mask));
    }
}

bool Gpio::read(uint32_t offset, unsigned size, uint32_t& value) {
    if (offset < kWordPins) {
        // The byte pins from offset 0, one pin per byte: 1 while it is high.
        if (offset + size > Pins::kPorts * kPinsPerPort) return false;
        value = 0;
        for (unsigned i = 0; i < size; ++i) {
            unsigned index = offset + i;
            value |= uint32_t(pins_.level(index / kPinsPerPort, index % kPinsPerPort)) << (8 * i);
        }
        return true;
    }
    uint32_t word = 0;
    if (offset < kPortRegisters) {
        // A byte or halfword load reads the whole register; narrowLoad then gets the original
        // offset and size.
        if (!readWordPin(offset & ~3u, word)) return false;
    } else {
        PortRegister reg;
        unsigned port;
        if (!decodePortRegister(offset & ~3u, reg, port)) return false;
        word = readPort(reg, port);
    }
    value = narrowLoad(word, offset, size);
    return true;
}

bool Gpio::writePins(uint32_t offset, unsigned size, uint32_t value) {
    if (offset < kWordPins) {
        if (offset + size > Pins::kPorts * kPinsPerPort) return false;
        // A wider store sets several byte pins; all of one port change at once.
        for (unsigned i = 0; i < size;) {
            unsigned index = offset + i;
            unsigned port = index / kPinsPerPort;
            // Starting from the present latch keeps the port's other pins. Only bit 0 of each byte
            // counts: 0x00010001 stored at offset 4 sets the latches of pins 4 and 6 and clears
            // those of 5 and 7.
            uint32_t out = pins_.output(port);
            for (; i < size && (offset + i) / kPinsPerPort == port; ++i)
                setBit(out, (offset + i) % kPinsPerPort, (value >> (8 * i)) & 1);
            pins_.setOutput(port, out);
        }
        return true;
    }
    if (size != 4 || offset >= kPortRegisters) return false;
    return writeWordPin(offset, value);
}

void Gpio::reset() {
    for (PortTarget& port : ports_) port.mask = 0;
    pins_.reset();
}

uint32_t Gpio::readPort(PortRegister reg, unsigned port) const {
    switch (reg) {
    case PortRegister::Dir:
        return pins_.direction(port);
    case PortRegister::Mask:
        return ports_[port].mask;
    case PortRegister::Pin:
        // The actual levels, so an input shows what drives it; SET below reads back the latch,
        // whatever the pin's direction.
        return pins_.level(port);
    case PortRegister::MaskedPin:
        return pins_.level(port) & ~ports_[port].mask;
    case PortRegister::Set:
        return pins_.output(port);
    case PortRegister::Clear:
    case PortRegister::Toggle:
        return 0; // write-only
    }
    return 0;
}

bool Gpio::readWordPin(uint32_t offset, uint32_t& value) const {
    uint32_t index = (offset - kWordPins) / 4;
    if (index >= Pins::kPorts * kPinsPerPort) return false;
    value = pins_.level(index / kPinsPerPort, index % kPinsPerPort) ? 0xFFFFFFFFu : 0;
    return true;
}

bool Gpio::writeWordPin(uint32_t offset, uint32_t value) {
    uint32_t index = (offset - kWordPins) / 4;
    if (index >= Pins::kPorts * kPinsPerPort) return false;
    unsigned port = index / kPinsPerPort;
    uint32_t out = pins_.output(port);
    // Any nonzero value sets the latch: a store of 2 at 0x1084 is word 33, so port 1 pin 1.
    setBit(out, index % kPinsPerPort, value != 0);
    pins_.setOutput(port, out);
    return true;
}

} // namespace emu
