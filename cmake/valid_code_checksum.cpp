// Post-link step of every console image: writes the valid-code checksum into
// word 7 of the vector table at flash address 0, and refuses an image whose
// word at 0x2FC is a code-read-protection pattern.
//
// The LPC11U6x boot ROM starts the program in flash only when the first
// eight words of the vector table sum to 0 (mod 2^32); otherwise the chip
// stays in its ISP mode. The ROM reads the word at 0x2FC as the
// code-read-protection setting: these four patterns lock the chip's debug
// access or its ISP, an image that holds one by accident could never be
// debugged or reflashed the ordinary way again.
//
// Usage: valid-code-checksum IMAGE.elf
// The ELF file is patched in place (its loadable segment at address 0);
// the .bin and .hex files are made from it afterwards. Exit 1 with one line
// on stderr when the image cannot be patched.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kChecksumWord = 7;
constexpr uint32_t kProtectionAddress = 0x2FC;

struct ProtectionPattern {
    uint32_t value;
    const char* name;
    const char* effect;
};
constexpr ProtectionPattern kProtectionPatterns[] = {
    {0x12345678, "CRP1", "debug access off, ISP limited"},
    {0x87654321, "CRP2", "debug access off, ISP limited to a full erase"},
    {0x43218765, "CRP3", "debug access and ISP entry off for good"},
    {0x4E697370, "NO_ISP", "ISP entry by pin off"},
};

struct Failure {
    std::string message;
};

class ElfFile {
public:
    explicit ElfFile(const std::string& path) : path_(path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw Failure{"cannot open " + path};
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        static const uint8_t magic[] = {0x7F, 'E', 'L', 'F', 1, 1}; // 32-bit, little-endian
        if (bytes_.size() < 52 || !std::equal(std::begin(magic), std::end(magic), bytes_.begin()))
            throw Failure{path + " is not a 32-bit little-endian ELF file"};
    }

    // The file offset of the byte the image loads at flash `address`, when
    // a loadable segment holds four bytes there.
    std::optional<uint32_t> offsetOf(uint32_t address) const {
        constexpr uint32_t kLoadSegment = 1;
        uint32_t phoff = field(28), phentsize = field(42, 2), phnum = field(44, 2);
        for (uint32_t i = 0; i < phnum; ++i) {
            uint32_t ph = phoff + i * phentsize;
            if (field(ph) != kLoadSegment) continue;
            uint32_t offset = field(ph + 4), paddr = field(ph + 12), filesz = field(ph + 16);
            if (address >= paddr && address - paddr + 4 <= filesz) return offset + (address - paddr);
        }
        return std::nullopt;
    }

    uint32_t field(uint32_t at, unsigned size = 4) const {
        if (at + size > bytes_.size()) throw Failure{path_ + " is truncated"};
        uint32_t value = 0;
        for (unsigned i = 0; i < size; ++i) value |= uint32_t(bytes_[at + i]) << (8 * i);
        return value;
    }

    void setWord(uint32_t at, uint32_t value) {
        for (unsigned i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }

    void save() const {
        std::ofstream out(path_, std::ios::binary | std::ios::in | std::ios::out);
        out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
        if (!out) throw Failure{"cannot write " + path_};
    }

private:
    std::string path_;
    std::vector<uint8_t> bytes_;
};

void patch(const std::string& path) {
    ElfFile elf(path);
    // Flash that no segment covers stays erased (0xFFFFFFFF), no pattern.
    if (auto at = elf.offsetOf(kProtectionAddress)) {
        uint32_t word = elf.field(*at);
        for (const ProtectionPattern& p : kProtectionPatterns) {
            if (word != p.value) continue;
            char text[200];
            std::snprintf(text, sizeof text,
                          "the word at 0x%03X is 0x%08X, the code-read-protection pattern %s (%s)",
                          kProtectionAddress, word, p.name, p.effect);
            throw Failure{path + ": " + text};
        }
    }
    auto vector = [&](uint32_t word) {
        std::optional<uint32_t> at = elf.offsetOf(4 * word);
        if (!at) throw Failure{path + " has no vector table at flash address 0"};
        return *at;
    };
    uint32_t sum = 0;
    for (uint32_t w = 0; w < kChecksumWord; ++w) sum += elf.field(vector(w));
    elf.setWord(vector(kChecksumWord), 0u - sum);
    elf.save();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: valid-code-checksum IMAGE.elf\n");
        return 1;
    }
    try {
        patch(argv[1]);
    } catch (const Failure& f) {
        std::fprintf(stderr, "valid-code-checksum: %s\n", f.message.c_str());
        return 1;
    }
    return 0;
}
