#pragma once
#include "devices/boot_rom.hpp"
#include "devices/gpio.hpp"
#include "devices/pin_interrupts.hpp"

#include <array>
#include <cstdint>
#include <string_view>

// The console's memory map: every region of the address space that answers,
// in the order the core searches its memories. The board builds its memories
// from it, the debugger its memory map and readable windows, the benchmark's
// other emulator its regions; the README's table is checked against it.
namespace emu::memory_map {

// A device region is registers; a debugger reads a register a block does not
// have as 0 there, so that a block reads as a whole.
enum class Kind { Flash, Ram, Rom, Device };

struct Region {
    std::string_view name;
    uint32_t base, size;
    Kind kind;
    bool holds(uint32_t address) const { return address - base < size; }
    // Of [address, address + length), with length > 0.
    bool holds(uint32_t address, uint32_t length) const {
        return address - base < size && length <= size - (address - base);
    }
};

constexpr Region kFlash{"flash", 0x00000000, 256 * 1024, Kind::Flash};
constexpr Region kRam{"RAM", 0x10000000, 32 * 1024, Kind::Ram};
constexpr Region kRam1{"RAM1", 0x20000000, 2 * 1024, Kind::Ram};
constexpr Region kUsbRam{"USB RAM", 0x20004000, 2 * 1024, Kind::Ram};
constexpr Region kBootRom{"boot ROM", BootRom::kBase, BootRom::kSize, Kind::Rom};
constexpr Region kApb{"APB peripherals", 0x40000000, 0x80000, Kind::Device};
constexpr Region kGpio{"GPIO ports and pin interrupts", Gpio::kBase, Gpio::kSize + PinInterrupts::kSize,
                       Kind::Device};
constexpr Region kSystemControl{"the core's system control space", 0xE000E000, 0x1000, Kind::Device};

constexpr std::array kRegions{kFlash, kRam, kRam1, kUsbRam, kBootRom, kApb, kGpio, kSystemControl};

constexpr unsigned count(Kind kind) {
    unsigned n = 0;
    for (const Region& r : kRegions) n += r.kind == kind;
    return n;
}
constexpr unsigned kMemoryCount = unsigned(kRegions.size()) - count(Kind::Device);

// The flash's erase sectors from its base up: runs of equal sectors.
struct SectorRun {
    uint32_t size;
    unsigned count;
};
constexpr std::array kFlashSectors{SectorRun{0x1000, 24}, SectorRun{0x8000, 5}};

constexpr uint32_t sectorsSize() {
    uint32_t size = 0;
    for (const SectorRun& run : kFlashSectors) size += run.size * run.count;
    return size;
}
static_assert(sectorsSize() == kFlash.size, "the erase sectors cover the flash");

} // namespace emu::memory_map
