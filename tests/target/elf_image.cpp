/*
 * Loads a whole ELF file into memory and indexes its sections and symbols once, in the
 * constructor. Lookups by name or address then work on those lists, and word() goes back to the
 * raw bytes through fileOffset(). Reads of header fields and strings are bounds-checked and throw
 * std::runtime_error when the file is too short.
 */
#include "elf_image.hpp"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    if (at + 4 > b.size()) throw std::runtime_error("ELF file truncated");
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t get16(const std::vector<uint8_t>& b, size_t at) {
    if (at + 2 > b.size()) throw std::runtime_error("ELF file truncated");
    return uint16_t(b[at] | b[at + 1] << 8);
}

// The length is capped at the end of the file, so a string without a terminator cannot run past
// the buffer.
std::string nameAt(const std::vector<uint8_t>& b, size_t table, uint32_t offset) {
    size_t at = table + offset;
    if (at >= b.size()) throw std::runtime_error("ELF string out of range");
    return std::string(reinterpret_cast<const char*>(&b[at]),
                       strnlen(reinterpret_cast<const char*>(&b[at]), b.size() - at));
}

constexpr uint32_t SHT_SYMTAB = 2;
constexpr uint32_t SHT_NOBITS = 8;
constexpr uint32_t SHF_ALLOC = 2;
constexpr uint8_t STT_FUNC = 2;
constexpr uint32_t PT_LOAD = 1;

} // namespace

ElfImage::ElfImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
    const auto& b = bytes_;
    // The size test comes first because 52 bytes is the full ELF32 header read below. The magic is
    // split into two literals because the E would otherwise be taken as another hex digit of \x7f.
    if (b.size() < 52 ||
        memcmp(b.data(),
               "\x7f"
               "ELF",
               4) != 0 ||
        b[4] != 1 || b[5] != 1 || get16(b, 18) != 40)
        throw std::runtime_error(path + " is not a 32-bit little-endian ARM ELF file");

    uint32_t phoff = get32(b, 28);
    uint16_t phentsize = get16(b, 42), phnum = get16(b, 44);
    uint32_t shoff = get32(b, 32);
    uint16_t shentsize = get16(b, 46), shnum = get16(b, 48), shstrndx = get16(b, 50);
    size_t names = get32(b, shoff + size_t(shstrndx) * shentsize + 16);

    struct Segment {
        uint32_t offset, vaddr, paddr, filesz;
    };
    std::vector<Segment> segments;
    for (uint16_t i = 0; i < phnum; ++i) {
        size_t p = phoff + size_t(i) * phentsize;
        if (get32(b, p) == PT_LOAD)
            segments.push_back({get32(b, p + 4), get32(b, p + 8), get32(b, p + 12), get32(b, p + 16)});
    }

    size_t symtab = 0, symtabSize = 0, strtab = 0;
    for (uint16_t i = 0; i < shnum; ++i) {
        size_t h = shoff + size_t(i) * shentsize;
        ElfSection s;
        s.name = nameAt(b, names, get32(b, h));
        uint32_t type = get32(b, h + 4);
        s.address = get32(b, h + 12);
        uint32_t offset = get32(b, h + 16);
        s.size = get32(b, h + 20);
        // A NOBITS section such as .bss has a size but no bytes in the file, so its offset must
        // not be used to read words.
        s.hasContents = type != SHT_NOBITS && type != 0;
        s.allocated = (get32(b, h + 8) & SHF_ALLOC) != 0;
        s.loadAddress = s.address;
        // The load address comes from the segment whose file range encloses the section. With a
        // segment at offset 0x1000 and paddr 0x8000, a section at offset 0x1100 loads at 0x8100.
        for (const Segment& g : segments)
            if (s.hasContents && s.size != 0 && offset >= g.offset && offset + s.size <= g.offset + g.filesz)
                s.loadAddress = g.paddr + (offset - g.offset);
        if (type == SHT_SYMTAB) {
            symtab = offset;
            symtabSize = s.size;
            // The symbol table's link field, at byte 24 of its header, is the index of the section
            // holding the symbol names.
            strtab = get32(b, shoff + size_t(get32(b, h + 24)) * shentsize + 16);
        }
        sections_.push_back(s);
        sectionOffsets_.push_back(offset);
    }
    // Each ELF32 symbol takes 16 bytes. Without a symbol table the size stays 0 and the loop does
    // not run.
    for (size_t at = symtab; at + 16 <= symtab + symtabSize; at += 16) {
        ElfSymbol sym{nameAt(b, strtab, get32(b, at)), get32(b, at + 4), get32(b, at + 8)};
        if (sym.name.empty()) continue;
        if ((b[at + 12] & 0xF) == STT_FUNC) functions_.push_back(sym);
        symbols_.push_back(sym);
    }
}

std::optional<ElfSection> ElfImage::section(const std::string& name) const {
    for (const ElfSection& s : sections_)
        if (s.name == name) return s;
    return std::nullopt;
}

// When several symbols share a name, the first in table order is returned.
std::optional<ElfSymbol> ElfImage::symbol(const std::string& name) const {
    for (const ElfSymbol& s : symbols_)
        if (s.name == name) return s;
    return std::nullopt;
}

uint32_t ElfImage::address(const std::string& name) const {
    auto s = symbol(name);
    if (!s) throw std::runtime_error("no symbol " + name);
    return s->value;
}

std::vector<std::string> ElfImage::functionsAt(uint32_t address) const {
    std::vector<std::string> names;
    for (const ElfSymbol& s : functions_)
        if ((s.value & ~1u) == (address & ~1u)) names.push_back(s.name);
    return names;
}

uint32_t ElfImage::word(uint32_t address) const { return get32(bytes_, fileOffset(address)); }

size_t ElfImage::fileOffset(uint32_t address) const {
    for (size_t i = 0; i < sections_.size(); ++i) {
        const ElfSection& s = sections_[i];
        // Sections that are not allocated usually have address 0 and would otherwise seem to cover
        // the vector table. The match uses the run address, not the load address, and needs all
        // four bytes inside the section.
        if (s.hasContents && s.allocated && address >= s.address && address + 4 <= s.address + s.size)
            return sectionOffsets_[i] + (address - s.address);
    }
    throw std::runtime_error("no section holds the word at " + std::to_string(address));
}
