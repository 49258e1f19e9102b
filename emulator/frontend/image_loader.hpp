#pragma once
#include "frontend/symbol_table.hpp"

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

// Loads an ARM ELF file (its PT_LOAD segments at their physical addresses)
// or a raw binary (at address 0) into flash. Throws LoadError.
SymbolTable loadImage(const std::string& path, std::span<uint8_t> flash);

// Places a raw binary into flash at `address`. Throws LoadError.
void loadRawAt(const std::string& path, uint32_t address, std::span<uint8_t> flash);

} // namespace emu
