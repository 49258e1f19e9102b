#pragma once
#include "image/symbol_table.hpp"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace emu {

// An image that cannot be loaded; what() is the one line to show.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole file. Throws LoadError for a missing, unreadable or oversized
// file and for anything that is not a regular file's contents.
std::vector<uint8_t> readImageFile(const std::string& path);

// Loads an ARM ELF file (its PT_LOAD segments at their physical addresses)
// or a raw binary (at address 0) into flash, and checks that flash then
// starts with a vector table: an initial stack pointer at the top of or
// inside a RAM, and a Thumb reset address in flash (an ELF file's entry
// point, when it gives one, must be that address). Throws LoadError.
SymbolTable loadImage(const std::string& path, std::span<uint8_t> flash);
// The same for a file's contents; `name` names it in errors.
SymbolTable loadImageBytes(std::span<const uint8_t> file, const std::string& name, std::span<uint8_t> flash);

// Places a raw binary into flash at `address`. Throws LoadError.
void loadRawAt(const std::string& path, uint32_t address, std::span<uint8_t> flash);

} // namespace emu
