#include "hardware/rom_division.hpp"

#include "hardware/registers.hpp"

namespace up_nivra::up_hardware {

namespace {

// Offsets of the ROM's tables: the division table's address within the ROM
// API table, and the unsigned divide-with-remainder routine within it.
constexpr uint32_t DivisionTableOffset = 0x10;
constexpr uint32_t UnsignedDivideOffset = 0x0C;

// The routine returns the quotient in r0 and the remainder in r1, which is
// how a 64-bit result comes back: low word in r0, high word in r1.
using UnsignedDivide = uint64_t (*)(uint32_t numerator, uint32_t denominator);

} // namespace

DivisionResult romDivide(uint32_t numerator, uint32_t denominator) {
    const uint32_t divisionTable = Register32{LPC_ROM_API.read() + DivisionTableOffset}.read();
    const auto divide =
        reinterpret_cast<UnsignedDivide>(Register32{divisionTable + UnsignedDivideOffset}.read());
    const uint64_t result = divide(numerator, denominator);
    return {static_cast<uint32_t>(result), static_cast<uint32_t>(result >> 32)};
}

} // namespace up_nivra::up_hardware
