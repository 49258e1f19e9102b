#pragma once
// A firmware image read from its ELF file: sections, symbols, and the words
// its loadable sections hold at their addresses.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ElfSection {
    std::string name;
    uint32_t address = 0;
    uint32_t loadAddress = 0;
    uint32_t size = 0;
    bool hasContents = false;
    bool allocated = false; // occupies memory in the running image
};

struct ElfSymbol {
    std::string name;
    uint32_t value = 0;
    uint32_t size = 0;
};

class ElfImage {
public:
    // Throws std::runtime_error when the file is missing or not a 32-bit
    // little-endian ARM ELF file.
    explicit ElfImage(const std::string& path);

    const std::vector<ElfSection>& sections() const { return sections_; }
    std::optional<ElfSection> section(const std::string& name) const;
    std::optional<ElfSymbol> symbol(const std::string& name) const;
    // The symbol's value; throws when the image has no such symbol.
    uint32_t address(const std::string& name) const;
    // The function symbols, their values with the Thumb bit.
    const std::vector<ElfSymbol>& functions() const { return functions_; }
    // The names of the function symbols at `address` (the Thumb bit ignored).
    std::vector<std::string> functionsAt(uint32_t address) const;
    // The word the image holds at `address` in a section with contents;
    // throws when no such section covers it.
    uint32_t word(uint32_t address) const;
    // Where in the file that word lies.
    size_t fileOffset(uint32_t address) const;
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    std::vector<ElfSection> sections_;
    std::vector<uint32_t> sectionOffsets_;
    std::vector<ElfSymbol> symbols_;
    std::vector<ElfSymbol> functions_;
};
