#pragma once
// The boot ROM's EEPROM commands through its IAP entry. Each call runs with
// interrupts masked (the ROM's code is not re-entrant) and uses the top 32
// bytes of RAM, which the memory map keeps free for it. A write programs
// 64-byte pages, about 3 ms each, so the mixer's sample interrupt waits
// meanwhile (the sound stalls) and SysTick's is late (the millisecond clock
// keeps time); a read is quick.
#include <cstdint>

namespace up_nivra::up_hardware {

// The EEPROM's bytes that programs may use, from address 0; the ROM keeps
// the 64 above them. A new chip's bytes read EEPROM_ERASED.
inline constexpr uint32_t EEPROM_USABLE_SIZE = 4032;
inline constexpr uint32_t EEPROM_PAGE_SIZE = 64;
inline constexpr uint8_t EEPROM_ERASED = 0xFF;

// result[0] of an IAP command.
enum class IapStatus : uint32_t {
    Success = 0,
    InvalidCommand = 1,
    SrcAddrNotMapped = 4, // a write's RAM source, a read's EEPROM range
    DstAddrNotMapped = 5, // a write's EEPROM range, a read's RAM destination
};

IapStatus eepromRead(uint32_t address, void* data, uint32_t count);
IapStatus eepromWrite(uint32_t address, const void* data, uint32_t count);

} // namespace up_nivra::up_hardware
