#pragma once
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

// Function symbols of an ELF image, to name code addresses in reports.
class SymbolTable {
public:
    void add(uint32_t address, uint32_t size, std::string name);
    // "name+0x1a" for an address inside a known function (or after one of
    // unknown size); empty when none is known.
    std::string describe(uint32_t address) const;

private:
    struct Symbol {
        uint32_t address;
        uint32_t size;
        std::string name;
    };
    std::vector<Symbol> symbols_; // sorted by address
};

// Loads an ARM ELF file (its PT_LOAD segments at their physical addresses)
// or a raw binary (at address 0) into flash. Throws LoadError.
SymbolTable loadImage(const std::string& path, std::span<uint8_t> flash);

// Places a raw binary into flash at `address`. Throws LoadError.
void loadRawAt(const std::string& path, uint32_t address, std::span<uint8_t> flash);

} // namespace emu
