#pragma once
#include "devices/clock.hpp"
#include "devices/pins.hpp"
#include "devices/word_device.hpp"

#include <array>
#include <cstdint>

namespace emu {

// The pin interrupt block (0xA0004000): eight channels, each fed by the pin
// that its PINTSEL register in system control names (0..23 port 0, 24..55
// port 1, 56..79 port 2). Channel n drives NVIC line n while its IST bit is
// set.
//
// Edge mode: RISE and FALL record edges of the pin whatever the enables;
// IST = (RISE & IENR) | (FALL & IENF); writing 1 to IST clears both records.
// Level mode: IENR enables, IENF gives the active level (1 = high); writing 1
// to IST flips the active level. The pattern-match engine is not modelled:
// its registers are stored and read back.
class PinInterrupts final : public WordDevice, private PinObserver {
public:
    static constexpr uint32_t kBase = 0xA0004000;
    static constexpr uint32_t kSize = 0x4000;
    static constexpr unsigned kChannels = 8;

    // Register offsets from the block's base.
    enum Register : uint32_t {
        ISEL = 0x00,
        IENR = 0x04,
        SIENR = 0x08,
        CIENR = 0x0C,
        IENF = 0x10,
        SIENF = 0x14,
        CIENF = 0x18,
        RISE = 0x1C,
        FALL = 0x20,
        IST = 0x24,
        PMCTRL = 0x28,
        PMSRC = 0x2C,
        PMCFG = 0x30,
    };

    PinInterrupts(Pins& pins, InterruptLines& lines);

    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value) override;
    void reset();

    // From PINTSEL n in system control.
    void select(unsigned channel, uint32_t pinNumber);

    uint32_t status() const;

    // The registers; the pins it watches follow from the selection.
    template <class Archive>
    void state(Archive& a) {
        a(selected_, isel_, ienr_, ienf_, rise_, fall_, pmctrl_, pmsrc_, pmcfg_, lineState_);
        if constexpr (Archive::reading) updateWatches();
    }

private:
    void pinsChanged(unsigned port, uint32_t before, uint32_t after) override;
    void updateWatches();
    void updateLines();
    bool selectedLevel(unsigned channel) const;

    Pins& pins_;
    InterruptLines& lines_;
    std::array<uint32_t, kChannels> selected_{};
    uint32_t isel_ = 0;
    uint32_t ienr_ = 0;
    uint32_t ienf_ = 0;
    uint32_t rise_ = 0;
    uint32_t fall_ = 0;
    uint32_t pmctrl_ = 0;
    uint32_t pmsrc_ = 0;
    uint32_t pmcfg_ = 0;
    uint32_t lineState_ = 0;
};

} // namespace emu
