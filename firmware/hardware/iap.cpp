/*
 * Both EEPROM calls go through one helper, which fills a five-word command, enters the boot ROM
 * and returns its first result word as the status.
 */
#include "hardware/iap.hpp"

#include "hardware/interrupts_held.hpp"
#include "hardware/registers.hpp"

namespace up_nivra::up_hardware {

namespace {

constexpr uint32_t WRITE_EEPROM = 61;
constexpr uint32_t READ_EEPROM = 62;

using IapEntry = void (*)(uint32_t* command, uint32_t* result);

IapStatus call(uint32_t code, uint32_t address, uint32_t ram, uint32_t count) {
    // The last word is the core clock in kHz, 48000 at 48 MHz.
    uint32_t command[5] = {code, address, ram, count, CORE_CLOCK_HZ / 1000};
    uint32_t result[4];
    {
        // The inner block ends the masking as soon as the ROM returns.
        const uc_InterruptsHeld held;
        reinterpret_cast<IapEntry>(LPC_IAP_ENTRY)(command, result);
    }
    return static_cast<IapStatus>(result[0]);
}

} // namespace

IapStatus eepromRead(uint32_t address, void* data, uint32_t count) {
    return call(READ_EEPROM, address, reinterpret_cast<uint32_t>(data), count);
}

IapStatus eepromWrite(uint32_t address, const void* data, uint32_t count) {
    // The RAM address takes the same command word as in a read, but here it is the source.
    return call(WRITE_EEPROM, address, reinterpret_cast<uint32_t>(data), count);
}

} // namespace up_nivra::up_hardware
