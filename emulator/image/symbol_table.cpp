#include "image/symbol_table.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <utility>

namespace emu {

namespace {
std::string demangled(const std::string& name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), &std::free);
    return status == 0 && text ? text.get() : name;
}

// Orders an address before the symbols that start above it.
constexpr auto startsAfter = [](uint32_t address, const FunctionSymbol& symbol) {
    return address < symbol.address;
};
} // namespace

SymbolTable::SymbolTable(std::vector<FunctionSymbol> symbols) : symbols_(std::move(symbols)) {
    std::stable_sort(symbols_.begin(), symbols_.end(),
                     [](const FunctionSymbol& a, const FunctionSymbol& b) { return a.address < b.address; });
}

// On first use: a run that names no function (no report, no tool) pays
// nothing for it.
void SymbolTable::demangle() const {
    if (std::exchange(demangled_, true)) return;
    for (FunctionSymbol& s : symbols_) s.name = demangled(s.name);
}

const FunctionSymbol* SymbolTable::functionAt(uint32_t address) const {
    demangle();
    auto after = std::upper_bound(symbols_.begin(), symbols_.end(), address, startsAfter);
    if (after == symbols_.begin()) return nullptr;
    const FunctionSymbol& s = *(after - 1);
    if (s.size != 0 && address >= s.address + s.size) return nullptr;
    return &s;
}

const FunctionSymbol* SymbolTable::named(std::string_view name) const {
    demangle();
    const auto it = std::find_if(symbols_.begin(), symbols_.end(), [&](const FunctionSymbol& s) { return s.name == name; });
    return it == symbols_.end() ? nullptr : &*it;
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
