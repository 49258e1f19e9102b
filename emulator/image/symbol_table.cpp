/*
 * Names code addresses by a binary search over symbols sorted once, in the constructor. describe
 * builds its text on functionAt, which depends on that order.
 */
#include "image/symbol_table.hpp"

#include <algorithm>
#include <cstdio>

namespace emu {

namespace {
// Orders an address before the symbols that start above it.
constexpr auto startsAfter = [](uint32_t address, const FunctionSymbol& symbol) {
    return address < symbol.address;
};
} // namespace

SymbolTable::SymbolTable(std::vector<FunctionSymbol> symbols) : symbols_(std::move(symbols)) {
    // Symbols sharing an address keep their given order, and functionAt then picks the last of
    // them.
    std::stable_sort(symbols_.begin(), symbols_.end(),
                     [](const FunctionSymbol& a, const FunctionSymbol& b) { return a.address < b.address; });
}

const FunctionSymbol* SymbolTable::functionAt(uint32_t address) const {
    auto after = std::upper_bound(symbols_.begin(), symbols_.end(), address, startsAfter);
    if (after == symbols_.begin()) return nullptr;
    const FunctionSymbol& s = *(after - 1);
    // The end is exclusive: a function at 0x100 of 0x10 bytes holds 0x10f but not 0x110.
    if (s.size != 0 && address >= s.address + s.size) return nullptr;
    return &s;
}

std::string SymbolTable::describe(uint32_t address) const {
    const FunctionSymbol* s = functionAt(address);
    if (!s) return {};
    const uint32_t offset = address - s->address;
    if (offset == 0) return s->name;
    char text[16];
    std::snprintf(text, sizeof text, "+0x%x", offset);
    return s->name + text;
}

} // namespace emu
