/*
 * Holds the EEPROM cells in an array; load, clear, erasePage and programPage each advance the
 * change counter, even when the bytes stay the same.
 */
#include "devices/eeprom.hpp"

#include <algorithm>

namespace emu {

void Eeprom::load(std::span<const uint8_t, kSize> bytes) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
    ++changes_;
}

void Eeprom::clear() {
    bytes_.fill(kErased);
    ++changes_;
}

void Eeprom::erasePage(uint32_t address) {
    // Integer division rounds down to the page start: 130 gives 128.
    const uint32_t start = address / kPageSize * kPageSize;
    std::fill_n(bytes_.begin() + start, kPageSize, kErased);
    ++changes_;
}

void Eeprom::programPage(uint32_t address, std::span<const uint8_t, kPageSize> bytes) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + address / kPageSize * kPageSize);
    ++changes_;
}

} // namespace emu
