// The images the build writes are ones the chip's boot ROM starts: the first
// eight words of every vector table sum to 0, in the ELF files and in the .bin
// and .hex files of the programs. The post-link step that writes the checksum
// refuses an image with a code-read-protection pattern at 0x2FC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "elf_image.hpp"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kVectorWords = 8;

uint32_t sum(const std::vector<uint32_t>& words) {
    uint32_t total = 0;
    for (uint32_t w : words) total += w;
    return total;
}

std::vector<uint32_t> elfVectors(const std::string& path) {
    ElfImage image(path);
    std::vector<uint32_t> words;
    for (unsigned w = 0; w < kVectorWords; ++w) words.push_back(image.word(4 * w));
    return words;
}

std::vector<uint32_t> littleEndianWords(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> words;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        words.push_back(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                        uint32_t(bytes[at + 3]) << 24);
    return words;
}

std::vector<uint32_t> binVectors(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(4 * kVectorWords);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_TRUE(in) << path;
    return littleEndianWords(bytes);
}

// The bytes an Intel HEX file puts at flash addresses 0 to 31: data records
// (type 00) above the extended segment (type 02) or linear (type 04) base.
std::vector<uint32_t> hexVectors(const std::string& path) {
    std::ifstream in(path);
    std::map<uint32_t, uint8_t> flash;
    uint32_t base = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 11 || line[0] != ':') continue;
        auto byte = [&](size_t i) { return uint8_t(std::stoul(line.substr(1 + 2 * i, 2), nullptr, 16)); };
        unsigned count = byte(0), type = byte(3);
        uint32_t offset = uint32_t(byte(1)) << 8 | byte(2);
        if (type == 2 || type == 4) base = (uint32_t(byte(4)) << 8 | byte(5)) << (type == 2 ? 4 : 16);
        if (type != 0) continue;
        for (unsigned i = 0; i < count; ++i) flash[base + offset + i] = byte(4 + i);
    }
    std::vector<uint8_t> bytes;
    for (uint32_t a = 0; a < 4 * kVectorWords; ++a) {
        EXPECT_TRUE(flash.count(a)) << path << " has no byte at " << a;
        bytes.push_back(flash[a]);
    }
    return littleEndianWords(bytes);
}

TEST(BootImage, VectorWordsSumToZeroInEveryImage) {
    const fs::path dir = FIRMWARE_DIR;
    std::map<std::string, std::vector<uint32_t>> images;
    // Every program with its .bin and .hex, every test image but the loader,
    // which is placed near the top of flash and never booted.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const fs::path& elf = entry.path();
        if (elf.extension() != ".elf") continue;
        const std::string name = elf.stem().string();
        images[name + ".elf"] = elfVectors(elf.string());
        images[name + ".bin"] = binVectors((dir / (name + ".bin")).string());
        images[name + ".hex"] = hexVectors((dir / (name + ".hex")).string());
        EXPECT_EQ(images[name + ".bin"], images[name + ".elf"]) << name;
        EXPECT_EQ(images[name + ".hex"], images[name + ".elf"]) << name;
    }
    EXPECT_TRUE(images.count("vimbles.elf"));
    for (const auto& entry : fs::directory_iterator(dir / "tests"))
        if (entry.path().extension() == ".elf" && entry.path().stem() != "loader_stub")
            images["tests/" + entry.path().filename().string()] = elfVectors(entry.path().string());
    EXPECT_GT(images.size(), 10u) << "the test images are there";
    for (const auto& [name, words] : images) {
        ASSERT_EQ(words.size(), kVectorWords) << name;
        EXPECT_EQ(sum(words), 0u) << name;
        EXPECT_NE(words[7], 0u) << name << ": word 7 holds the checksum";
    }
}

struct StepResult {
    int status;
    std::string output;
};

StepResult runChecksumStep(const std::string& image) {
    std::string command = std::string(VALID_CODE_CHECKSUM) + " " + image + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    StepResult result{-1, {}};
    if (!pipe) return result;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    result.status = pclose(pipe);
    return result;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The program image with the word at 0x2FC replaced and word 7 cleared,
// written to a file of its own, as the linker might have left it.
std::string imageWithProtectionWord(uint32_t word, const std::string& name) {
    ElfImage image(std::string(FIRMWARE_DIR) + "/vimbles.elf");
    std::vector<uint8_t> bytes = image.bytes();
    for (auto [address, value] : {std::pair{0x2FCu, word}, std::pair{28u, 0u}})
        for (unsigned i = 0; i < 4; ++i) bytes[image.fileOffset(address) + i] = uint8_t(value >> (8 * i));
    std::string path = (fs::path(testing::TempDir()) / (std::to_string(getpid()) + "-" + name)).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

TEST(BootImage, ChecksumStepRefusesCodeReadProtectionPatterns) {
    struct Case {
        uint32_t word;
        const char* name;
    };
    for (const Case& c : {Case{0x12345678, "CRP1"}, Case{0x87654321, "CRP2"}, Case{0x43218765, "CRP3"},
                          Case{0x4E697370, "NO_ISP"}}) {
        std::string path = imageWithProtectionWord(c.word, std::string(c.name) + ".elf");
        std::vector<uint8_t> before = fileBytes(path);
        StepResult r = runChecksumStep(path);
        EXPECT_NE(r.status, 0) << c.name;
        EXPECT_NE(r.output.find("0x2FC"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.name), std::string::npos) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_EQ(fileBytes(path), before) << c.name << ": the image is left as it was";
        fs::remove(path);
    }
    // Any other word there is code or data like the rest: the step writes
    // the checksum and succeeds.
    std::string path = imageWithProtectionWord(0x12345679, "unprotected.elf");
    StepResult r = runChecksumStep(path);
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<uint32_t> words = elfVectors(path);
    EXPECT_EQ(sum(words), 0u);
    EXPECT_EQ(words, elfVectors(std::string(FIRMWARE_DIR) + "/vimbles.elf"));
    fs::remove(path);
}

} // namespace
