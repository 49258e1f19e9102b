/*
 * Turns the bytes of an image file into flash contents and a table of function symbols, or throws
 * a LoadError. The first four bytes choose between the ELF and the raw path. A raw file has its
 * vector table checked before anything is copied; an ELF file's segments are placed first and the
 * table is then read back from flash, so a refused ELF file can already have changed flash. File
 * offsets are held in 64 bits and reads go through Reader, so damaged headers end in an error and
 * not in a read outside the file.
 */
#include "image/image_loader.hpp"

#include "board/board.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

namespace emu {

namespace {
constexpr uint16_t kMachineArm = 40;
constexpr uint32_t kLoadSegment = 1; // PT_LOAD
constexpr uint32_t kSymbolTable = 2; // SHT_SYMTAB
constexpr uint8_t kFunction = 2;     // STT_FUNC
constexpr uint64_t kProgramHeaderBytes = 32, kSectionHeaderBytes = 40, kSymbolBytes = 16;
// An image fills at most 256 KiB; an ELF file's symbols and debug sections
// make it larger, but never by this much.
constexpr size_t kMaxFileBytes = 256u << 20;
// Symbol names are for reports; longer ones are cut.
constexpr size_t kLongestName = 512;

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// Little-endian fields of a file, bounds checked.
class Reader {
public:
    Reader(std::span<const uint8_t> bytes, const std::string& path) : bytes_(bytes), path_(path) {}
    uint32_t u32(uint64_t at) const { return field(at, 4); }
    uint16_t u16(uint64_t at) const { return static_cast<uint16_t>(field(at, 2)); }
    uint8_t u8(uint64_t at) const { return static_cast<uint8_t>(field(at, 1)); }
    void require(uint64_t at, uint64_t size) const {
        // Comparing `at` first keeps the subtraction from wrapping, and no sum is formed that
        // could overflow. In a 100-byte file, 4 bytes at 98 are refused because only 2 are left.
        if (at > bytes_.size() || size > bytes_.size() - at) throw LoadError(path_ + ": truncated ELF file");
    }
    // The NUL-terminated text at `at`, inside [at, limit) and cut at
    // `longest` bytes.
    std::string string(uint64_t at, uint64_t limit, size_t longest) const {
        require(at, 1);
        // Text without a NUL ends at this limit. A limit below `at` gives an empty string through
        // the max below.
        limit = std::min<uint64_t>({limit, bytes_.size(), at + longest});
        auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(at);
        return {begin,
                std::find(begin, bytes_.begin() + static_cast<std::ptrdiff_t>(std::max(at, limit)), 0)};
    }

private:
    uint32_t field(uint64_t at, unsigned size) const {
        require(at, size);
        uint32_t value = 0;
        // Byte i lands at bit 8 * i, whatever the host's byte order: 28 00 in the file reads as
        // 0x0028, which is 40.
        for (unsigned i = 0; i < size; ++i) value |= uint32_t(bytes_[at + i]) << (8 * i);
        return value;
    }
    std::span<const uint8_t> bytes_;
    const std::string& path_;
};

void place(std::span<uint8_t> flash, uint32_t address, const uint8_t* data, uint64_t size,
           const std::string& what) {
    // The range is checked before copying, so a block is placed whole or not at all. With a
    // 0x40000-byte flash, 0x20 bytes at 0x3FFF0 are refused: only 0x10 fit there.
    if (address > flash.size() || size > flash.size() - address)
        throw LoadError(what + " (" + std::to_string(size) + " bytes at " + hex(address) +
                        ") does not fit in the " + std::to_string(flash.size() / 1024) + " KiB flash");
    std::copy(data, data + size, flash.begin() + address);
}

// A table of `count` entries of `entrySize` bytes at `offset`, each at least
// `minimum` bytes, inside the file.
void requireTable(const Reader& r, const std::string& path, const char* what, uint64_t offset, uint64_t count,
                  uint64_t entrySize, uint64_t minimum) {
    // With no entries, the offset and entry size mean nothing and are not checked.
    if (count == 0) return;
    if (entrySize < minimum)
        throw LoadError(path + ": the ELF file's " + what + " entries are " + std::to_string(entrySize) +
                        " bytes, fewer than " + std::to_string(minimum));
    r.require(offset, count * entrySize);
}

// The function symbols of the first symbol table (an ELF file has at most one).
std::vector<FunctionSymbol> functionSymbols(const Reader& r, const std::string& path) {
    // A file without section headers has a count of 0 here and gives an empty list, not an error.
    uint32_t shoff = r.u32(32);
    uint16_t shentsize = r.u16(46), shnum = r.u16(48);
    requireTable(r, path, "section header", shoff, shnum, shentsize, kSectionHeaderBytes);
    std::vector<FunctionSymbol> symbols;
    for (unsigned i = 0; i < shnum; ++i) {
        uint64_t sh = uint64_t(shoff) + uint64_t(i) * shentsize;
        if (r.u32(sh + 4) != kSymbolTable) continue;
        uint32_t offset = r.u32(sh + 16), size = r.u32(sh + 20), link = r.u32(sh + 24);
        uint32_t entsize = r.u32(sh + 36);
        // The link indexes the section headers, so this check keeps the string table's header
        // inside the table checked above.
        if (link >= shnum) throw LoadError(path + ": the ELF symbol table names no string table");
        uint64_t stringTable = uint64_t(shoff) + uint64_t(link) * shentsize;
        uint64_t strings = r.u32(stringTable + 16), stringsEnd = strings + r.u32(stringTable + 20);
        // The max avoids dividing by zero. An entry size of 0 in a non-empty table then counts as
        // entries that are too small and is refused, so the loop below always moves forward.
        requireTable(r, path, "symbol", offset, size / std::max<uint32_t>(entsize, 1), entsize, kSymbolBytes);
        // Only whole entries are read: 40 bytes of 16-byte entries give those at 0 and 16, as one
        // at 32 would end at 48.
        for (uint64_t s = offset; s + kSymbolBytes <= uint64_t(offset) + size; s += entsize) {
            // The low four bits hold the symbol's type, the high four its binding.
            if ((r.u8(s + 12) & 0xF) != kFunction) continue;
            // Bit 0 marks a Thumb function and is not part of its address: 0x101 is stored as
            // 0x100, so that lookups by pc match.
            symbols.push_back(
                {r.u32(s + 4) & ~1u, r.u32(s + 8), r.string(strings + r.u32(s), stringsEnd, kLongestName)});
        }
        break;
    }
    return symbols;
}

SymbolTable loadElf(std::span<const uint8_t> file, const std::string& path, std::span<uint8_t> flash,
                    uint32_t& entry) {
    Reader r(file, path);
    // Byte 4 is the file class and byte 5 the byte order; 1 and 1 mean 32-bit and little-endian.
    // The fields read after this rely on both.
    if (r.u8(4) != 1 || r.u8(5) != 1)
        throw LoadError("not an ARM image: " + path + " is not a 32-bit little-endian ELF file");
    if (r.u16(18) != kMachineArm)
        throw LoadError("not an ARM image: " + path + " is an ELF file for machine " +
                        std::to_string(r.u16(18)));

    entry = r.u32(24);
    uint32_t phoff = r.u32(28);
    uint16_t phentsize = r.u16(42), phnum = r.u16(44);
    requireTable(r, path, "program header", phoff, phnum, phentsize, kProgramHeaderBytes);
    bool loaded = false;
    for (unsigned i = 0; i < phnum; ++i) {
        uint64_t ph = uint64_t(phoff) + uint64_t(i) * phentsize;
        if (r.u32(ph) != kLoadSegment) continue;
        uint32_t offset = r.u32(ph + 4), paddr = r.u32(ph + 12), filesz = r.u32(ph + 16);
        // A segment such as .bss takes no bytes in the file. Its address is usually in RAM, so
        // placing it would fail the flash check for nothing.
        if (filesz == 0) continue;
        r.require(offset, filesz);
        // The physical address is where the bytes are stored in flash; initialized data may have a
        // virtual address in RAM.
        place(flash, paddr, file.data() + offset, filesz, path + ": a segment");
        loaded = true;
    }
    if (!loaded) throw LoadError(path + ": the ELF file has nothing to load");
    return SymbolTable(functionSymbols(r, path));
}

bool stackInRam(uint32_t sp) {
    // The initial stack pointer is the first address above the stack: inside
    // a RAM or just past its end.
    struct Range {
        uint32_t base, size;
    };
    constexpr Range rams[] = {{Board::kRamBase, Board::kRamSize},
                              {Board::kRam1Base, Board::kRam1Size},
                              {Board::kUsbRamBase, Board::kUsbRamSize}};
    // The base itself is refused, as it leaves no room for a stack that grows down. For 0x2000
    // bytes at 0x10000000, the last accepted value is 0x10002000.
    return std::any_of(std::begin(rams), std::end(rams),
                       [sp](const Range& ram) { return sp > ram.base && sp - ram.base <= ram.size; });
}

struct Vectors {
    uint32_t sp, reset;
};

// Reads the first two little-endian words, so the caller must pass at least 8 bytes.
Vectors vectorsOf(std::span<const uint8_t> flash) {
    auto word = [&](size_t at) {
        return uint32_t(flash[at]) | uint32_t(flash[at + 1]) << 8 | uint32_t(flash[at + 2]) << 16 |
               uint32_t(flash[at + 3]) << 24;
    };
    return {word(0), word(4)};
}

bool isVectorTable(Vectors v, size_t flashSize) {
    // Bit 0 of the reset vector must be set because Cortex-M cores run only Thumb code.
    return stackInRam(v.sp) && (v.reset & 1) && v.reset < flashSize;
}

void loadRaw(std::span<const uint8_t> file, const std::string& path, std::span<uint8_t> flash) {
    // The size test comes first, since vectorsOf reads 8 bytes unchecked.
    if (file.size() < 8 || !isVectorTable(vectorsOf(file), flash.size()))
        throw LoadError("not an ARM image: " + path +
                        " is neither an ELF file nor a binary starting with a vector table");
    place(flash, 0, file.data(), file.size(), path);
}

} // namespace

std::vector<uint8_t> readImageFile(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!in) throw LoadError("cannot open " + path + ": " + std::strerror(errno));
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, in.get())) > 0) {
        // Checked before the block is added, so the buffer never grows past the limit, even on an
        // endless input.
        if (bytes.size() + got > kMaxFileBytes)
            throw LoadError("cannot load " + path + ": larger than " + std::to_string(kMaxFileBytes >> 20) +
                            " MiB");
        bytes.insert(bytes.end(), block, block + got);
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart. On Linux a
    // directory opens but fails here.
    if (std::ferror(in.get())) throw LoadError("cannot read " + path + ": " + std::strerror(errno));
    return bytes;
}

SymbolTable loadImageBytes(std::span<const uint8_t> file, const std::string& name, std::span<uint8_t> flash) {
    static const uint8_t elfMagic[] = {0x7F, 'E', 'L', 'F'};
    if (file.size() < 4 || !std::equal(std::begin(elfMagic), std::end(elfMagic), file.begin())) {
        loadRaw(file, name, flash);
        return {};
    }
    uint32_t entry = 0;
    SymbolTable symbols = loadElf(file, name, flash, entry);
    // Read from flash and not from the file, because any of the segments may have supplied these
    // words.
    Vectors v = vectorsOf(flash);
    if (!isVectorTable(v, flash.size()))
        throw LoadError(name + ": flash does not start with a vector table (stack pointer " + hex(v.sp) +
                        ", reset " + hex(v.reset) + ")");
    // An entry of 0 means that none is given. Setting bit 0 accepts either form: 0x100 and 0x101
    // both match a reset vector of 0x101.
    if (entry != 0 && (entry | 1) != v.reset)
        throw LoadError(name + ": the ELF entry point " + hex(entry) + " is not the reset vector's " +
                        hex(v.reset));
    return symbols;
}

SymbolTable loadImage(const std::string& path, std::span<uint8_t> flash) {
    return loadImageBytes(readImageFile(path), path, flash);
}

void loadRawAt(const std::string& path, uint32_t address, std::span<uint8_t> flash) {
    std::vector<uint8_t> file = readImageFile(path);
    // No vector table is asked for here, so the file may hold plain data for any place in flash.
    place(flash, address, file.data(), file.size(), path);
}

} // namespace emu
