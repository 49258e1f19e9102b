#pragma once
#include "core/bus.hpp"
#include "devices/pins.hpp"

#include <array>
#include <cstdint>

namespace emu {

// The GPIO port block (0xA0000000) for ports 0..2: byte pins B, word pins W,
// and the port registers DIR, MASK, PIN, MPIN, SET, CLR, NOT. Levels and
// output latches live in the shared pin model. It sits on the core's
// single-cycle I/O port.
class Gpio final : public IoPort {
public:
    static constexpr uint32_t kBase = 0xA0000000;
    static constexpr uint32_t kSize = 0x4000;

    explicit Gpio(Pins& pins);

    // size is 1, 2 or 4 and offset is aligned to it. false: nothing there.
    bool read(uint32_t offset, unsigned size, uint32_t& value) override;
    // The core's word stores to the port registers, as every store of a pixel
    // stream is, go straight to the register (wordStores); other stores, and
    // a debugger's, come here.
    bool write(uint32_t offset, unsigned size, uint32_t value) override {
        PortRegister reg;
        unsigned port;
        if (size != 4 || !decodePortRegister(offset, reg, port)) return writePins(offset, size, value);
        writePort(reg, port, value);
        return true;
    }
    WordStores wordStores() const override { return {kPortRegisters, portStores_}; }
    void reset();

    // The port registers, one group of 0x80 bytes each with a word per port.
    enum class PortRegister { Dir, Mask, Pin, MaskedPin, Set, Clear, Toggle };
    static constexpr uint32_t portRegisterOffset(PortRegister reg, unsigned port) {
        return kPortRegisters + static_cast<uint32_t>(reg) * kPortGroupBytes + 4 * port;
    }

private:
    static constexpr uint32_t kPortRegisters = 0x2000;
    static constexpr uint32_t kPortGroupBytes = 0x80;

    // false below the port registers too (the offset wraps round).
    static bool decodePortRegister(uint32_t offset, PortRegister& reg, unsigned& port) {
        const uint32_t group = (offset - kPortRegisters) / kPortGroupBytes;
        port = offset / 4 % (kPortGroupBytes / 4);
        if (port >= Pins::kPorts || group > static_cast<uint32_t>(PortRegister::Toggle)) return false;
        reg = static_cast<PortRegister>(group);
        return true;
    }
    uint32_t readPort(PortRegister reg, unsigned port) const;
    void writePort(PortRegister reg, unsigned port, uint32_t value) {
        const uint32_t out = pins_.output(port);
        switch (reg) {
        case PortRegister::Dir:
            pins_.setDirection(port, value);
            return;
        case PortRegister::Mask:
            mask_[port] = value;
            return;
        case PortRegister::Pin:
            pins_.setOutput(port, value);
            return;
        case PortRegister::MaskedPin:
            pins_.setOutput(port, (out & mask_[port]) | (value & ~mask_[port]));
            return;
        case PortRegister::Set:
            pins_.setOutput(port, out | value);
            return;
        case PortRegister::Clear:
            pins_.setOutput(port, out & ~value);
            return;
        case PortRegister::Toggle:
            pins_.setOutput(port, out ^ value);
            return;
        }
        __builtin_unreachable(); // the callers decode only the registers above
    }
    // A word store to register Reg of the port in `context`.
    struct PortTarget {
        Gpio* gpio;
        unsigned port;
    };
    template <PortRegister Reg>
    static bool storePort(void* context, uint32_t, uint32_t value) {
        const auto& target = *static_cast<const PortTarget*>(context);
        target.gpio->writePort(Reg, target.port, value);
        return true;
    }
    // The byte and word pins, stores that are not word stores, and stores
    // to nothing.
    bool writePins(uint32_t offset, unsigned size, uint32_t value);
    bool readWordPin(uint32_t offset, uint32_t& value) const;
    bool writeWordPin(uint32_t offset, uint32_t value);

    Pins& pins_;
    std::array<uint32_t, Pins::kPorts> mask_{};
    std::array<PortTarget, Pins::kPorts> targets_;
    // A word per port register slot, from kPortRegisters to the last group's end.
    std::array<WordStore, (static_cast<uint32_t>(PortRegister::Toggle) + 1) * kPortGroupBytes / 4>
        portStores_;
};

} // namespace emu
