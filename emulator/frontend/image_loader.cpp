/*
 * Reads an image file whole into memory and copies its loadable bytes into the flash span.
 * loadImage() picks the path by the first four bytes: an ELF file goes through loadElf(), which
 * places segments and then gathers function symbols, and anything else must pass loadRaw()'s test
 * of its vector table. File fields are read through Reader, which refuses offsets past the end,
 * and flash is written through place(), which refuses what does not fit; both report a LoadError.
 */
#include "frontend/image_loader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace emu {

namespace {
constexpr uint16_t kMachineArm = 40;
constexpr uint32_t kLoadSegment = 1; // PT_LOAD
constexpr uint32_t kSymbolTable = 2; // SHT_SYMTAB
constexpr uint8_t kFunction = 2;     // STT_FUNC

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LoadError("cannot open " + path + ": " + std::strerror(errno));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// Little-endian fields of a file, bounds checked.
class Reader {
public:
    // Both arguments are kept by reference and must outlive the Reader.
    Reader(const std::vector<uint8_t>& bytes, const std::string& path) : bytes_(bytes), path_(path) {}
    uint32_t u32(uint64_t at) const { return field(at, 4); }
    uint16_t u16(uint64_t at) const { return static_cast<uint16_t>(field(at, 2)); }
    uint8_t u8(uint64_t at) const { return static_cast<uint8_t>(field(at, 1)); }
    void require(uint64_t at, uint64_t size) const {
        // The callers' offsets are built from 16- and 32-bit fields in 64-bit arithmetic, so this
        // sum cannot wrap around.
        if (at + size > bytes_.size()) throw LoadError(path_ + ": truncated ELF file");
    }
    std::string string(uint64_t at) const {
        require(at, 1);
        auto begin = bytes_.begin() + static_cast<long>(at);
        auto end = std::find(begin, bytes_.end(), 0);
        return {begin, end};
    }

private:
    uint32_t field(uint64_t at, unsigned size) const {
        require(at, size);
        uint32_t value = 0;
        // The lowest address holds the lowest byte: 78 56 34 12 (hex) gives 0x12345678.
        for (unsigned i = 0; i < size; ++i) value |= uint32_t(bytes_[at + i]) << (8 * i);
        return value;
    }
    const std::vector<uint8_t>& bytes_;
    const std::string& path_;
};

void place(std::span<uint8_t> flash, uint32_t address, const uint8_t* data, uint64_t size,
           const std::string& what) {
    // The address is tested first so that the subtraction cannot wrap; a block ending exactly at
    // the end of flash fits.
    if (address > flash.size() || size > flash.size() - address)
        throw LoadError(what + " (" + std::to_string(size) + " bytes at " + hex(address) +
                        ") does not fit in the " + std::to_string(flash.size() / 1024) + " KiB flash");
    std::copy(data, data + size, flash.begin() + address);
}

SymbolTable loadElf(const std::vector<uint8_t>& file, const std::string& path, std::span<uint8_t> flash) {
    Reader r(file, path);
    if (r.u8(4) != 1 || r.u8(5) != 1)
        throw LoadError("not an ARM image: " + path + " is not a 32-bit little-endian ELF file");
    if (r.u16(18) != kMachineArm)
        throw LoadError("not an ARM image: " + path + " is an ELF file for machine " +
                        std::to_string(r.u16(18)));

    uint32_t phoff = r.u32(28), shoff = r.u32(32);
    uint16_t phentsize = r.u16(42), phnum = r.u16(44), shentsize = r.u16(46), shnum = r.u16(48);
    bool loaded = false;
    for (unsigned i = 0; i < phnum; ++i) {
        uint64_t ph = uint64_t(phoff) + uint64_t(i) * phentsize;
        if (r.u32(ph) != kLoadSegment) continue;
        uint32_t offset = r.u32(ph + 4), paddr = r.u32(ph + 12), filesz = r.u32(ph + 16);
        // A segment without file bytes, such as one of zeroed variables only, has nothing for
        // flash and does not count as loaded.
        if (filesz == 0) continue;
        r.require(offset, filesz);
        place(flash, paddr, file.data() + offset, filesz, path + ": a segment");
        loaded = true;
    }
    if (!loaded) throw LoadError(path + ": the ELF file has nothing to load");

    SymbolTable symbols;
    for (unsigned i = 0; i < shnum; ++i) {
        uint64_t sh = uint64_t(shoff) + uint64_t(i) * shentsize;
        if (r.u32(sh + 4) != kSymbolTable) continue;
        uint32_t offset = r.u32(sh + 16), size = r.u32(sh + 20), link = r.u32(sh + 24);
        // An entry size of 0 would keep the loop below from advancing, so it is raised to the 16
        // bytes of a 32-bit symbol.
        uint32_t entsize = std::max<uint32_t>(r.u32(sh + 36), 16);
        // The section's link field is the index of the string table that holds its names; 16 bytes
        // into that header is the table's file offset.
        uint32_t strings = r.u32(uint64_t(shoff) + uint64_t(link) * shentsize + 16);
        for (uint64_t s = offset; s + 16 <= uint64_t(offset) + size; s += entsize) {
            if ((r.u8(s + 12) & 0xF) != kFunction) continue;
            // Bit 0 of a Thumb function's address marks the instruction set, not a location: 0x101
            // is stored as 0x100.
            symbols.add(r.u32(s + 4) & ~1u, r.u32(s + 8), r.string(uint64_t(strings) + r.u32(s)));
        }
    }
    return symbols;
}

void loadRaw(const std::vector<uint8_t>& file, const std::string& path, std::span<uint8_t> flash) {
    // A raw image starts with the vector table: the initial stack pointer in
    // RAM, and the reset entry, a Thumb address in flash.
    bool vectors = file.size() >= 8;
    if (vectors) {
        Reader r(file, path);
        uint32_t sp = r.u32(0), entry = r.u32(4);
        // The upper bounds are included because the stack grows down: a pointer just past the end
        // of RAM puts its first word inside.
        bool spInRam = (sp > 0x10000000 && sp <= 0x10008000) || (sp > 0x20000000 && sp <= 0x20004800);
        vectors = spInRam && (entry & 1) && entry < flash.size();
    }
    if (!vectors)
        throw LoadError("not an ARM image: " + path +
                        " is neither an ELF file nor a binary starting with a vector table");
    place(flash, 0, file.data(), file.size(), path);
}
} // namespace

SymbolTable loadImage(const std::string& path, std::span<uint8_t> flash) {
    std::vector<uint8_t> file = readFile(path);
    static const uint8_t elfMagic[] = {0x7F, 'E', 'L', 'F'};
    if (file.size() >= 4 && std::equal(std::begin(elfMagic), std::end(elfMagic), file.begin()))
        return loadElf(file, path, flash);
    loadRaw(file, path, flash);
    return {};
}

// No vector table is asked for here, and an ELF file would be copied byte for byte.
void loadRawAt(const std::string& path, uint32_t address, std::span<uint8_t> flash) {
    std::vector<uint8_t> file = readFile(path);
    place(flash, address, file.data(), file.size(), path);
}

} // namespace emu
