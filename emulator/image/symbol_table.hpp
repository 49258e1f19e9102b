#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

struct FunctionSymbol {
    uint32_t address;
    uint32_t size; // 0 when unknown
    std::string name;
};

// Function symbols of an ELF image, to name code addresses in reports and
// in the debugging tools, their names demangled.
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
    // The function of that (demangled) name; null when there is none.
    const FunctionSymbol* named(std::string_view name) const;

private:
    void demangle() const;

    mutable std::vector<FunctionSymbol> symbols_; // sorted by address; names demangled on first use
    mutable bool demangled_ = false;
};

} // namespace emu
