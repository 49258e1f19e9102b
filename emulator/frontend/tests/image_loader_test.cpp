#include "frontend/image_loader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace emu {
namespace {

constexpr size_t kFlashSize = 256 * 1024;

struct ImageLoaderTest : ::testing::Test {
    std::vector<uint8_t> flash = std::vector<uint8_t>(kFlashSize, 0xFF);
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "image_loader_test";

    void SetUp() override { std::filesystem::create_directories(dir); }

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
    // An ELF file with one PT_LOAD segment holding `data` at `paddr`.
    static std::vector<uint8_t> elf(uint16_t machine, uint32_t paddr, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> b(52 + 32 + data.size(), 0);
        b[0] = 0x7F, b[1] = 'E', b[2] = 'L', b[3] = 'F', b[4] = 1, b[5] = 1, b[6] = 1;
        put16(b, 16, 2); // executable
        put16(b, 18, machine);
        put32(b, 28, 52); // program headers
        put16(b, 42, 32);
        put16(b, 44, 1);
        put32(b, 52 + 0, 1); // PT_LOAD
        put32(b, 52 + 4, 84);
        put32(b, 52 + 8, 0x10000000); // run address in RAM; loaded at paddr
        put32(b, 52 + 12, paddr);
        put32(b, 52 + 16, uint32_t(data.size()));
        put32(b, 52 + 20, uint32_t(data.size()));
        std::copy(data.begin(), data.end(), b.begin() + 84);
        return b;
    }
    std::string loadError(const std::string& path) {
        try {
            loadImage(path, flash);
        } catch (const LoadError& e) {
            return e.what();
        }
        return "no error";
    }
};

TEST_F(ImageLoaderTest, LoadsSegmentsAtTheirPhysicalAddress) {
    loadImage(file("ok.elf", elf(40, 0x100, {1, 2, 3, 4})), flash);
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
    loadRawAt(file("loader.bin", {0xAA, 0xBB}), 0x3FFFE, flash);
    EXPECT_EQ(flash[0x3FFFF], 0xBB);
    EXPECT_THROW(loadRawAt(file("loader.bin", {0xAA, 0xBB}), 0x3FFFF, flash), LoadError);
}

TEST_F(ImageLoaderTest, NamesFunctionsFromTheSymbolTable) {
    SymbolTable symbols = loadImage(TEST_IMAGE_DIR "/fault.elf", flash);
    std::vector<uint8_t> raw(kFlashSize, 0xFF);
    loadImage(TEST_IMAGE_DIR "/fault.bin", raw);
    EXPECT_EQ(raw, flash) << "the ELF and its raw binary load alike";
    // In fault.S, crash is one literal load (2 bytes) before the faulting load.
    EXPECT_EQ(symbols.describe(0xCA), "crash+0x2");
}

TEST_F(ImageLoaderTest, RejectsWhatIsNoImageForThisFlash) {
    std::vector<uint8_t> tooBig(kFlashSize + 4, 0);
    put32(tooBig, 0, 0x10008000);
    put32(tooBig, 4, 0x101);
    std::vector<uint8_t> whole = elf(40, 0, {1, 2, 3, 4});
    std::vector<uint8_t> truncated(whole.begin(), whole.begin() + 60);
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {(dir / "missing.elf").string(), "cannot open"},
        {file("text.bin", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}), "not an ARM image"},
        {file("empty.bin", {}), "not an ARM image"},
        {file("x86.elf", elf(62, 0, {0, 0, 0, 0})), "not an ARM image"},
        {file("big.bin", tooBig), "does not fit"},
        {file("outside.elf", elf(40, 0x3FFFE, {1, 2, 3, 4})), "does not fit"},
        {file("ram.elf", elf(40, 0x10000000, {1, 2, 3, 4})), "does not fit"},
        {file("truncated.elf", truncated), "truncated"},
    };
    for (const Case& c : cases)
        EXPECT_NE(loadError(c.path).find(c.message), std::string::npos)
            << c.path << ": " << loadError(c.path);
}

} // namespace
} // namespace emu
