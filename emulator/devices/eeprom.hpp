#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace emu {

// The chip's 4 KiB of EEPROM, byte addressed from 0, as the cells hold it.
// Programs reach it only through the boot ROM's IAP entry (devices/iap.hpp);
// the top 64 bytes are reserved for the chip and refuse the ROM's commands.
// The cells keep their contents across chip resets and, with a front end
// that stores them, across power cycles. A chip fresh from the factory reads
// kErased everywhere (a choice: the manual does not say).
class Eeprom {
public:
    static constexpr uint32_t kSize = 4096;
    static constexpr uint32_t kReservedBytes = 64;
    static constexpr uint32_t kUsableSize = kSize - kReservedBytes;
    static constexpr uint32_t kPageSize = 64; // the unit the ROM erases and programs
    static constexpr uint8_t kErased = 0xFF;

    Eeprom() { clear(); }

    std::span<const uint8_t, kSize> bytes() const { return bytes_; }
    // Replaces every cell (a saved file, a snapshot).
    void load(std::span<const uint8_t, kSize> bytes);
    // Every cell erased, as on a new chip.
    void clear();
    // The page holding `address` erased, then (programPage) filled.
    void erasePage(uint32_t address);
    void programPage(uint32_t address, std::span<const uint8_t, kPageSize> bytes);

    // Goes up with every change of the cells, for what keeps them elsewhere.
    uint64_t changeCount() const { return changes_; }

    // For a snapshot (core/machine_state.hpp): the cells. Read back, they
    // count as a change, so that what keeps them elsewhere follows.
    template <class Archive>
    void state(Archive& a) {
        a(bytes_);
        if constexpr (Archive::reading) ++changes_;
    }

private:
    std::array<uint8_t, kSize> bytes_;
    uint64_t changes_ = 0;
};

} // namespace emu
