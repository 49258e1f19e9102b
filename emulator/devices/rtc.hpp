#pragma once
#include "devices/clock.hpp"
#include "devices/word_device.hpp"

#include <cstdint>

namespace emu {

// The real-time clock (0x40024000): CTRL, MATCH, COUNT, WAKE. It keeps
// running on its own supply, so a chip reset leaves it alone. At power-on it
// is already enabled (CTRL = RTC_EN) and COUNT holds the given start value;
// COUNT then goes up by one every emulated second while RTC_EN is set and
// SWRESET clear. Setting SWRESET returns every register to its reset value
// (COUNT 0, stopped). COUNT can be written only while RTC_EN is clear.
// Alarms and wake-ups are stored, not signalled.
class Rtc final : public WordDevice {
public:
    static constexpr uint32_t kBase = 0x40024000;

    // Register offsets from the block's base.
    enum Register : uint32_t { CTRL = 0x0, MATCH = 0x4, COUNT = 0x8, WAKE = 0xC };

    Rtc(const Clock& clock, uint32_t startCount);

    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value) override;

    uint32_t count() const;

    template <class Archive>
    void state(Archive& a) {
        a(ctrl_, match_, wake_, countBase_, baseNs_);
    }

private:
    bool counting() const;

    const Clock& clock_;
    uint32_t ctrl_;
    uint32_t match_ = 0;
    uint32_t wake_ = 0;
    uint32_t countBase_;
    uint64_t baseNs_ = 0;
};

} // namespace emu
