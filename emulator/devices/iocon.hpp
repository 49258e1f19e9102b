#pragma once
#include "devices/pins.hpp"
#include "devices/word_device.hpp"

#include <array>
#include <cstdint>

namespace emu {

// Pin configuration (0x40044000): one register per pin with its function
// (bits 2:0) and pull resistor mode (bits 4:3: 0 none, 1 pull-down, 2
// pull-up, 3 repeater). Every pin resets to 0x90: function 0 with the
// pull-up. Function 0 of PIO0_0 is the chip's RESET input.
class Iocon final : public WordDevice {
public:
    static constexpr uint32_t kBase = 0x40044000;

    explicit Iocon(Pins& pins);

    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value) override;
    void reset();

    bool resetPinIsResetInput() const { return (regs_[0] & kFunction) == 0; }

    template <class Archive>
    void state(Archive& a) {
        a(regs_);
    }

private:
    static constexpr uint32_t kFunction = 7u << 0; // FUNC: the pin's function
    static constexpr unsigned kModeShift = 3;      // MODE, 2 bits: the pull resistor
    static constexpr unsigned kWords = 0x154 / 4;
    // The port and pin of a register offset; false for a reserved offset.
    static bool pinAt(uint32_t offset, unsigned& port, unsigned& pin);
    void applyPull(unsigned port, unsigned pin, uint32_t value);

    Pins& pins_;
    std::array<uint32_t, kWords> regs_{};
};

} // namespace emu
