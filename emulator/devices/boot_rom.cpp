#include "devices/boot_rom.hpp"

#include "devices/flash_config.hpp"
#include "devices/iap.hpp"

#include <cstddef>
#include <cstdio>
#include <string>

namespace emu {

namespace {
// Unsigned division with remainder, one quotient bit per pass (shift and
// subtract). The numerator is shifted out of r0 at the top while quotient
// bits come in at the bottom; r2 is the partial remainder. A denominator of
// 0 gives quotient 0xFFFFFFFF and remainder = numerator.
//
//          movs  r2, #0          ; remainder = 0
//          movs  r3, #32         ; 32 quotient bits
//  loop:   adds  r0, r0, r0      ; next numerator bit into C, a 0 quotient bit in
//          adcs  r2, r2          ; remainder = 2 * remainder + bit; C = overflow
//          bcs   take            ; over 32 bits: certainly >= denominator
//          cmp   r2, r1
//          bcc   next            ; remainder < denominator: quotient bit stays 0
//  take:   subs  r2, r2, r1
//          adds  r0, #1          ; quotient bit 1
//  next:   subs  r3, #1
//          bne   loop
//          movs  r1, r2          ; remainder in r1, quotient already in r0
//          bx    lr
constexpr uint16_t kUnsignedDivideCode[] = {
    0x2200, 0x2320, 0x1800, 0x4152, 0xD201, 0x428A, 0xD301, 0x1A52, 0x3001, 0x3B01, 0xD1F6, 0x0011, 0x4770,
};
// The IAP entry: a branch from kIapEntry to the body at kIapCode, which
// hands the command to the IAP engine (devices/iap.hpp) and runs its waits.
// r0 = command array, r1 = result array; r2 and r3 are used.
//
//  entry:  b     iap
//  iap:    ldr   r2, engine      ; the engine's registers
//          str   r1, [r2, #4]    ; RESULT
//          str   r0, [r2, #0]    ; COMMAND: checked, its work begun
//  wait:   ldr   r3, [r2, #8]    ; DELAY: passes the work in progress takes
//          cmp   r3, #0
//          beq   done            ; no work left
//  pass:   subs  r3, #1
//          bne   pass            ; 3 cycles a pass
//          str   r3, [r2, #12]   ; STEP: the work done, the next begun
//          b     wait
//  done:   bx    lr
//  engine: .word 0x4003C100
constexpr uint16_t kIapEntryCode[] = {0xE406};
constexpr uint16_t kIapBodyCode[] = {
    0x4A05,
    0x6051,
    0x6010,
    0x6893,
    0x2B00,
    0xD003,
    0x3B01,
    0xD1FD,
    0x60D3,
    0xE7F8,
    0x4770,
    0x46C0,
    uint16_t(FlashConfig::kBase + Iap::COMMAND),
    uint16_t((FlashConfig::kBase + Iap::COMMAND) >> 16),
};
constexpr uint32_t kApiDivisionEntry = 0x10;
constexpr uint32_t kUnsignedDivideEntry = 0x04;
constexpr uint32_t kUnsignedDivModEntry = 0x0C;
constexpr unsigned kChecksumWord = 7;

uint32_t flashWord(std::span<const uint8_t> flash, unsigned index) {
    uint32_t value = 0;
    for (unsigned i = 0; i < 4; ++i) value |= uint32_t(flash[4 * index + i]) << (8 * i);
    return value;
}

std::string noValidCodeText(uint32_t found, uint32_t expected) {
    char text[120];
    std::snprintf(
        text, sizeof text,
        "not started by the boot ROM: the vector-table checksum (word 7) is 0x%08x, expected 0x%08x", found,
        expected);
    return text;
}
} // namespace

uint32_t BootRom::validCodeChecksum(std::span<const uint8_t> flash) {
    uint32_t sum = 0;
    for (unsigned w = 0; w < kChecksumWord; ++w) sum += flashWord(flash, w);
    return 0u - sum;
}

void BootRom::checkValidCode(std::span<const uint8_t> flash) {
    const uint32_t found = flashWord(flash, kChecksumWord), expected = validCodeChecksum(flash);
    if (found != expected) throw NoValidCode(noValidCodeText(found, expected));
}

BootRom::BootRom() : image_(kSize, 0) {
    putCode(kUnsignedDivide, kUnsignedDivideCode);
    putCode(kIapCode, kIapBodyCode);
    putCode(kIapEntry & ~1u, kIapEntryCode);
    const uint32_t thumb = 1;
    putWord(kDivisionTable + kUnsignedDivideEntry, kUnsignedDivide | thumb);
    putWord(kDivisionTable + kUnsignedDivModEntry, kUnsignedDivide | thumb);
    putWord(kApiTable + kApiDivisionEntry, kDivisionTable);
    putWord(kApiTablePointer, kApiTable);
}

void BootRom::putCode(uint32_t address, std::span<const uint16_t> code) {
    for (size_t i = 0; i < code.size(); ++i) {
        image_[address - kBase + 2 * i] = code[i] & 0xFF;
        image_[address - kBase + 2 * i + 1] = code[i] >> 8;
    }
}

void BootRom::putWord(uint32_t address, uint32_t value) {
    for (unsigned i = 0; i < 4; ++i) image_[address - kBase + i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace emu
