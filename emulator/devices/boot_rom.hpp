#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace emu {

// The boot ROM at 0x1FFF0000 as far as programs use it: the word at
// 0x1FFF1FF8 points to the ROM API table, whose word at 0x10 points to the
// integer division table. That table's words 0x04 (unsigned divide) and 0x0C
// (unsigned divide with remainder) point to one Thumb routine: r0 = numerator,
// r1 = denominator; it returns the quotient in r0 and the remainder in r1.
// The signed entries (0x00, 0x08) are 0. The routine is real machine code, so
// it runs and is timed like any other code.
//
// The IAP entry at 0x1FFF1FF1, void iap(uint32_t command[5], uint32_t
// result[4]), is Thumb code at kIapCode that serves the EEPROM commands
// (write 61, read 62), the part ID (54) and the serial number (58) through
// the IAP engine (devices/iap.hpp); every other command is refused.
//
// At every reset the ROM starts the program in flash only when the first
// eight words of the vector table sum to 0: word 7 holds the two's complement
// of the sum of words 0 to 6. Otherwise the chip stays in the ROM's ISP mode,
// which is not modelled: the board refuses to start (NoValidCode).
class BootRom {
public:
    static constexpr uint32_t kBase = 0x1FFF0000;
    static constexpr uint32_t kSize = 0x8000;
    static constexpr uint32_t kApiTablePointer = 0x1FFF1FF8;
    static constexpr uint32_t kApiTable = 0x1FFF1F00;
    static constexpr uint32_t kDivisionTable = 0x1FFF1E00;
    static constexpr uint32_t kUnsignedDivide = 0x1FFF1000;
    static constexpr uint32_t kIapCode = 0x1FFF1800;
    static constexpr uint32_t kIapEntry = 0x1FFF1FF1;

    BootRom();

    // The ROM's check of the vector table at the start of `flash`; throws
    // NoValidCode when it fails.
    static void checkValidCode(std::span<const uint8_t> flash);
    // The word 7 that makes the vector table at the start of `flash` pass it.
    static uint32_t validCodeChecksum(std::span<const uint8_t> flash);

    uint8_t* bytes() { return image_.data(); }

private:
    void putWord(uint32_t address, uint32_t value);
    void putCode(uint32_t address, std::span<const uint16_t> code);

    std::vector<uint8_t> image_;
};

// Flash that the boot ROM would not start; what() is the one line to show.
struct NoValidCode : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace emu
