#pragma once
#include "devices/word_device.hpp"

#include <cstdint>

namespace emu {

// The flash controller's configuration register FLASHCFG (0x4003C010). Its
// FLASHTIM field sets the flash access time, FLASHTIM + 1 system clocks; the
// reset value 2 gives 3-clock access. The rest of the flash controller is not
// modelled.
class FlashConfig final : public WordDevice {
public:
    static constexpr uint32_t kBase = 0x4003C000;
    static constexpr uint32_t kFlashCfgOffset = 0x010;
    static constexpr uint32_t kResetValue = 0x2;
    static constexpr uint32_t kFlashTim = 3u << 0; // FLASHTIM: access clocks - 1

    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value) override;
    void reset() { value_ = kResetValue; }

    // Clocks per flash access.
    unsigned accessClocks() const { return (value_ & kFlashTim) + 1; }

    template <class Archive>
    void state(Archive& a) {
        a(value_);
    }

private:
    uint32_t value_ = kResetValue;
};

} // namespace emu
