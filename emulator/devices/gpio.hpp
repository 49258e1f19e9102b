#pragma once
#include "devices/pins.hpp"

#include <array>
#include <cstdint>

namespace emu {

// The GPIO port block (0xA0000000) for ports 0..2: byte pins B, word pins W,
// and the port registers DIR, MASK, PIN, MPIN, SET, CLR, NOT. Levels and
// output latches live in the shared pin model.
class Gpio {
public:
    static constexpr uint32_t kBase = 0xA0000000;
    static constexpr uint32_t kSize = 0x4000;

    explicit Gpio(Pins& pins) : pins_(pins) {}

    // size is 1, 2 or 4 and offset is aligned to it. false: nothing there.
    bool read(uint32_t offset, unsigned size, uint32_t& value);
    bool write(uint32_t offset, unsigned size, uint32_t value);
    void reset();

private:
    enum class PortRegister { Dir, Mask, Pin, MaskedPin, Set, Clear, Toggle };
    static bool decodePortRegister(uint32_t offset, PortRegister& reg, unsigned& port);
    uint32_t readPort(PortRegister reg, unsigned port) const;
    void writePort(PortRegister reg, unsigned port, uint32_t value);
    bool readWordPin(uint32_t offset, uint32_t& value) const;
    bool writeWordPin(uint32_t offset, uint32_t value);

    Pins& pins_;
    std::array<uint32_t, Pins::kPorts> mask_{};
};

} // namespace emu
