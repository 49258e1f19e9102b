#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace emu {

struct FunctionSymbol {
    uint32_t address;
    uint32_t size; // 0 when unknown
    std::string name;
};

// Function symbols of an ELF image, to name code addresses in reports and
// in the debugging tools.
class SymbolTable {
public:
    SymbolTable() = default;
    // The symbols in any order.
    explicit SymbolTable(std::vector<FunctionSymbol> symbols);
    // The function holding address (or the last one before it, when its size
    // is unknown); null when none is known.
    const FunctionSymbol* functionAt(uint32_t address) const;
    // "name+0x1a" for an address inside a known function; empty when none
    // is known.
    std::string describe(uint32_t address) const;

private:
    std::vector<FunctionSymbol> symbols_; // sorted by address
};

} // namespace emu
