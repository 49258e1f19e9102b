/*
 * Loads ELF files and raw binaries into a byte vector that stands for the chip's flash, and checks
 * where the bytes land, how addresses are named and which inputs are refused. The fixture builds
 * small ELF files byte by byte: elf() makes a loadable one, and elfWithSymbols() adds sections to
 * it. The put helpers write their fields little-endian at fixed offsets. file() saves bytes for
 * loaders that take a path, and loadError() turns a refusal into text to search.
 */
#include "image/image_loader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace emu {
namespace {

constexpr size_t kFlashSize = 256 * 1024;

struct ImageLoaderTest : ::testing::Test {
    // Starts as 0xFF, like erased flash, so a byte the loader did not touch can be told from one
    // it set to 0.
    std::vector<uint8_t> flash = std::vector<uint8_t>(kFlashSize, 0xFF);
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "image_loader_test";

    void SetUp() override { std::filesystem::create_directories(dir); }

    // Returns the path so that a case can write and load in one expression. The same name
    // overwrites the earlier file.
    std::string file(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }

    static void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    }
    static void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    }
    // An ELF file with two PT_LOAD segments: a vector table at 0 (stack at
    // the top of RAM, reset at 0x9) and `data` at `paddr`.
    static std::vector<uint8_t> elf(uint16_t machine, uint32_t paddr, const std::vector<uint8_t>& data,
                                    uint32_t entry = 0x9) {
        // The file header takes 52 bytes and the two program headers 32 each, so the vectors start
        // at 116 and the payload at 124.
        constexpr size_t vectors = 52 + 2 * 32, payload = vectors + 8;
        std::vector<uint8_t> b(payload + data.size(), 0);
        // The magic is followed by 1 for 32-bit, 1 for little-endian and 1 for the format's
        // version.
        b[0] = 0x7F, b[1] = 'E', b[2] = 'L', b[3] = 'F', b[4] = 1, b[5] = 1, b[6] = 1;
        put16(b, 16, 2); // executable
        put16(b, 18, machine);
        put32(b, 24, entry);
        put32(b, 28, 52); // program headers
        put16(b, 42, 32);
        put16(b, 44, 2);
        // For each segment: its offset in the file, its load address and its size. A paddr of 0
        // puts the payload over the vector table, which the case without vectors relies on.
        const uint32_t segments[2][3] = {{vectors, 0, 8}, {payload, paddr, uint32_t(data.size())}};
        for (size_t i = 0; i < 2; ++i) {
            size_t ph = 52 + 32 * i;
            put32(b, ph + 0, 1); // PT_LOAD
            put32(b, ph + 4, segments[i][0]);
            put32(b, ph + 8, 0x10000000); // run address in RAM; loaded at paddr
            put32(b, ph + 12, segments[i][1]);
            // The sizes in the file and in memory are equal, so no segment asks for a zero-filled
            // tail.
            put32(b, ph + 16, segments[i][2]);
            put32(b, ph + 20, segments[i][2]);
        }
        put32(b, vectors, 0x10008000);
        // The low bit marks Thumb code, so 0x9 means code at 8. It equals the default entry, and
        // the loader compares the two.
        put32(b, vectors + 4, 0x9);
        std::copy(data.begin(), data.end(), b.begin() + payload);
        return b;
    }
    // elf() with a symbol table of functions `count` bytes apart in
    // descending address order, named "f<index>", and a string table;
    // `shentsize` and `shnum` as given.
    static std::vector<uint8_t> elfWithSymbols(unsigned count, uint16_t shentsize = 40, uint16_t shnum = 3) {
        std::vector<uint8_t> b = elf(40, 0x100, {0, 0, 0, 0});
        // Offset 0 in a string table is the empty name, so the real names start at 1.
        std::string strings(1, '\0');
        size_t symtab = b.size();
        b.resize(symtab + 16 * count);
        for (unsigned i = 0; i < count; ++i) {
            // The name's offset is the table's length before the name is added, so this must come
            // ahead of the append below.
            put32(b, symtab + 16 * i, uint32_t(strings.size()));
            // The last function gets the lowest address. With a count of 200,000, f0 is at 800,000
            // and f199999 at 4; the added 1 is the Thumb bit.
            put32(b, symtab + 16 * i + 4, (count - i) * 4 + 1);
            put32(b, symtab + 16 * i + 8, 4);
            b[symtab + 16 * i + 12] = 2; // STT_FUNC
            strings += "f" + std::to_string(i) + '\0';
        }
        size_t strtab = b.size();
        b.insert(b.end(), strings.begin(), strings.end());
        size_t sections = b.size();
        // Makes room for three headers of 40 bytes. The first stays zero, as ELF reserves it, so
        // the symbol table is section 1 and the strings are section 2.
        b.resize(sections + 3 * 40, 0);
        put32(b, sections + 40 + 4, 2); // SHT_SYMTAB
        put32(b, sections + 40 + 16, uint32_t(symtab));
        put32(b, sections + 40 + 20, 16 * count);
        put32(b, sections + 40 + 24, 2); // its string table
        put32(b, sections + 40 + 36, 16);
        put32(b, sections + 80 + 4, 3); // SHT_STRTAB
        put32(b, sections + 80 + 16, uint32_t(strtab));
        put32(b, sections + 80 + 20, uint32_t(strings.size()));
        put32(b, 32, uint32_t(sections));
        // These two go into the file header as given and need not match the three headers present,
        // which lets a case claim 65535 sections.
        put16(b, 46, shentsize);
        put16(b, 48, shnum);
        return b;
    }
    std::string loadError(const std::string& path) {
        try {
            loadImage(path, flash);
        } catch (const LoadError& e) {
            return e.what();
        }
        // None of the expected messages contains this text, so a load that wrongly succeeds fails
        // the caller's search.
        return "no error";
    }
};

TEST_F(ImageLoaderTest, LoadsSegmentsAtTheirPhysicalAddress) {
    loadImage(file("ok.elf", elf(40, 0x100, {1, 2, 3, 4})), flash);
    // The reset vector landed at 4 although the segment's run address is in RAM, so the physical
    // address was used.
    EXPECT_EQ(flash[4], 9);
    EXPECT_EQ(flash[0x100], 1);
    EXPECT_EQ(flash[0x103], 4);
    EXPECT_EQ(flash[0x104], 0xFF);
}

TEST_F(ImageLoaderTest, RawBinaryAndExtraLoad) {
    std::vector<uint8_t> bin(16, 0);
    put32(bin, 0, 0x10008000);
    put32(bin, 4, 0x00000009);
    loadImage(file("ok.bin", bin), flash);
    EXPECT_EQ(flash[4], 9);
    EXPECT_EQ(flash[8], 0);
    // Two bytes at 0x3FFFE end exactly at the flash's end, 0x40000. One address higher the second
    // byte would fall outside, and the load must throw.
    loadRawAt(file("loader.bin", {0xAA, 0xBB}), 0x3FFFE, flash);
    EXPECT_EQ(flash[0x3FFFF], 0xBB);
    EXPECT_THROW(loadRawAt(file("loader.bin", {0xAA, 0xBB}), 0x3FFFF, flash), LoadError);
}

TEST_F(ImageLoaderTest, NamesFunctionsFromTheSymbolTable) {
    SymbolTable symbols = loadImage(TEST_IMAGE_DIR "/fault.elf", flash);
    std::vector<uint8_t> raw(kFlashSize, 0xFF);
    loadImage(TEST_IMAGE_DIR "/fault.bin", raw);
    // Compares the full flash, so bytes outside the image must match as well.
    EXPECT_EQ(raw, flash) << "the ELF and its raw binary load alike";
    // In fault.S, crash is one literal load (2 bytes) before the faulting load.
    EXPECT_EQ(symbols.describe(0xCA), "crash+0x2");
}

TEST_F(ImageLoaderTest, ManySymbolsInAnyOrder) {
    constexpr unsigned count = 200'000;
    SymbolTable symbols = loadImageBytes(elfWithSymbols(count), "many.elf", flash);
    EXPECT_EQ(symbols.describe(4), "f199999");
    // 4 * 200,000 + 2 is two bytes into f0. The next check goes the same way: 4003 is three bytes
    // past 4000, where f199000 starts.
    EXPECT_EQ(symbols.describe(4 * count + 2), "f0+0x2");
    EXPECT_EQ(symbols.describe(4 * 1000 + 3), "f199000+0x3");
}

TEST_F(ImageLoaderTest, ADirectoryIsNoImage) {
    EXPECT_NE(loadError(dir.string()).find("cannot read " + dir.string() + ": Is a directory"),
              std::string::npos)
        << loadError(dir.string());
    EXPECT_THROW(loadRawAt(dir.string(), 0, flash), LoadError);
}

// The shortest image used here: a stack pointer and a reset vector. The vector is valid, so the
// stack alone decides whether it loads.
std::vector<uint8_t> rawWithStack(uint32_t sp) {
    std::vector<uint8_t> bin(8, 0);
    ImageLoaderTest::put32(bin, 0, sp);
    ImageLoaderTest::put32(bin, 4, 0x9);
    return bin;
}

TEST_F(ImageLoaderTest, StacksAtTheTopOfEachRam) {
    // An initial stack pointer may equal the end of a RAM, since a push lowers it before storing.
    // 0x10000004 leaves room for a single word.
    for (uint32_t sp : {0x10008000u, 0x10000004u, 0x20000800u, 0x20004800u}) {
        EXPECT_NO_THROW(loadImage(file("stack.bin", rawWithStack(sp)), flash)) << std::hex << sp;
        EXPECT_EQ(flash[0], uint8_t(sp));
    }
}

TEST_F(ImageLoaderTest, RejectsWhatIsNoImageForThisFlash) {
    // Four bytes over the flash size, with a valid stack and reset vector, so that the size is
    // what gets it refused.
    std::vector<uint8_t> tooBig(kFlashSize + 4, 0);
    put32(tooBig, 0, 0x10008000);
    put32(tooBig, 4, 0x101);
    std::vector<uint8_t> whole = elf(40, 0, {1, 2, 3, 4});
    // Sixty bytes end inside the first program header, after the 52-byte file header.
    std::vector<uint8_t> truncated(whole.begin(), whole.begin() + 60);
    struct Case {
        std::string path;
        std::string message;
    };
    // Each message names the check expected to refuse the file. The segment at 0x3FFFE has four
    // bytes and passes the end by two, and the entry 0x41 disagrees with the reset vector 0x9. The
    // last two stacks point between the RAMs and into ROM.
    const Case cases[] = {
        {(dir / "missing.elf").string(), "cannot open"},
        {file("text.bin", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}), "not an ARM image"},
        {file("empty.bin", {}), "not an ARM image"},
        {file("x86.elf", elf(62, 0, {0, 0, 0, 0})), "not an ARM image"},
        {file("big.bin", tooBig), "does not fit"},
        {file("outside.elf", elf(40, 0x3FFFE, {1, 2, 3, 4})), "does not fit"},
        {file("ram.elf", elf(40, 0x10000000, {1, 2, 3, 4})), "does not fit"},
        {file("truncated.elf", truncated), "truncated"},
        {file("no-vectors.elf", elf(40, 0, {0xFF, 0xFF, 0xFF, 0xFF, 9, 0, 0, 0})),
         "does not start with a vector"},
        {file("other-entry.elf", elf(40, 0x100, {0}, 0x41)), "entry point 0x00000041 is not the reset"},
        {file("zero-entsize.elf", elfWithSymbols(1, 0, 65535)), "section header entries are 0 bytes"},
        {file("many-sections.elf", elfWithSymbols(1, 40, 65535)), "truncated"},
        {file("gap-stack.bin", rawWithStack(0x20002000)), "not an ARM image"},
        {file("rom-stack.bin", rawWithStack(0x1FFF0100)), "not an ARM image"},
    };
    for (const Case& c : cases)
        EXPECT_NE(loadError(c.path).find(c.message), std::string::npos)
            << c.path << ": " << loadError(c.path);
}

} // namespace
} // namespace emu
