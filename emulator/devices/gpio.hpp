#pragma once
#include "core/bus.hpp"
#include "devices/pins.hpp"

#include <array>
#include <cstdint>

namespace emu {

// The GPIO port block (0xA0000000) for ports 0..2: byte pins B, word pins W,
// and the port registers DIR, MASK, PIN, MPIN, SET, CLR, NOT. Levels and
// output latches live in the shared pin model. The core reaches it directly,
// not through the bus.
class Gpio final : public IoPort {
public:
    static constexpr uint32_t kBase = 0xA0000000;
    static constexpr uint32_t kSize = 0x4000;

    explicit Gpio(Pins& pins);

    // size is 1, 2 or 4 and offset is aligned to it. false: nothing there.
    bool read(uint32_t offset, unsigned size, uint32_t& value) override;
    // The core's word stores to the output registers (PIN, MPIN, SET, CLR,
    // NOT), as every store of a pixel stream is, go straight to the register
    // (wordStores); other stores, and a debugger's, come here.
    bool write(uint32_t offset, unsigned size, uint32_t value) override;
    WordStores wordStores() const override { return {kPortRegisters, portStores_}; }
    void reset();

    // The MASK registers; the latches are the pins'.
    template <class Archive>
    void state(Archive& a) {
        for (PortTarget& port : ports_) a(port.mask);
    }

private:
    // The port registers, one group of 0x80 bytes each with a word per port.
    enum class PortRegister { Dir, Mask, Pin, MaskedPin, Set, Clear, Toggle };
    static constexpr uint32_t kPortRegisters = 0x2000;
    static constexpr uint32_t kPortGroupBytes = 0x80;
    static constexpr uint32_t portRegisterOffset(PortRegister reg, unsigned port) {
        return kPortRegisters + static_cast<uint32_t>(reg) * kPortGroupBytes + 4 * port;
    }

    // A port as its output registers see it: its latch and its MASK register.
    struct PortTarget {
        Pins::Port* port;
        uint32_t mask = 0;
    };
    template <PortRegister Reg>
    static bool storeOutput(void* context, uint32_t offset, uint32_t value);
    static uint32_t nextOutput(PortRegister reg, uint32_t out, uint32_t value, uint32_t mask);
    static bool decodePortRegister(uint32_t offset, PortRegister& reg, unsigned& port);
    uint32_t readPort(PortRegister reg, unsigned port) const;
    void writePort(PortRegister reg, unsigned port, uint32_t value);
    // The byte and word pins, stores that are not word stores, and stores
    // to nothing.
    bool writePins(uint32_t offset, unsigned size, uint32_t value);
    bool readWordPin(uint32_t offset, uint32_t& value) const;
    bool writeWordPin(uint32_t offset, uint32_t value);

    Pins& pins_;
    std::array<PortTarget, Pins::kPorts> ports_;
    // A word per port register slot, from kPortRegisters to the last group's end.
    std::array<WordStore, (static_cast<uint32_t>(PortRegister::Toggle) + 1) * kPortGroupBytes / 4>
        portStores_;
};

} // namespace emu
