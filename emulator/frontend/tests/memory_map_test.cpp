/*
 * Holds the table memory_map::kRegions against the README and against a running Board. The README
 * rows are matched to regions by first address and compared both ways, so a range present on one
 * side alone fails, except that device regions may be left out of the README. The board half then
 * probes the edges of the regions that are not devices.
 */
#include "board/board.hpp"
#include "board/memory_map.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace emu {
namespace {

using memory_map::Kind;
using memory_map::Region;

struct ReadmeRow {
    uint32_t first, last;
    std::string what;
};

// The rows of the README's memory map table whose first cell is a range.
std::vector<ReadmeRow> readmeRanges() {
    // The pattern takes upper-case, eight-digit addresses joined by a UTF-8 en dash, with an
    // optional space after the dash; a row written otherwise is skipped here.
    std::ifstream readme(EMULATOR_README);
    EXPECT_TRUE(readme) << EMULATOR_README;
    const std::regex row(R"(^\| 0x([0-9A-F]{8})\xE2\x80\x93 ?0x([0-9A-F]{8}) \| ([^|]*?) \|)");
    std::vector<ReadmeRow> rows;
    bool inMap = false;
    for (std::string line; std::getline(readme, line);) {
        // Any heading line closes the section, so a subheading inside it would hide the rows that
        // follow.
        if (line.starts_with("#")) inMap = line == "### Memory map";
        std::smatch m;
        if (inMap && std::regex_search(line, m, row))
            rows.push_back(
                {uint32_t(std::stoul(m[1], nullptr, 16)), uint32_t(std::stoul(m[2], nullptr, 16)), m[3]});
    }
    return rows;
}

TEST(MemoryMap, ReadmeTableAgrees) {
    const std::vector<ReadmeRow> rows = readmeRanges();
    ASSERT_FALSE(rows.empty()) << "no ranges in the README's memory map";
    for (const ReadmeRow& row : rows) {
        const Region* region = nullptr;
        for (const Region& r : memory_map::kRegions)
            if (r.base == row.first) region = &r;
        ASSERT_NE(region, nullptr) << "the README has a range at 0x" << std::hex << row.first
                                   << " the map has not";
        // The README gives inclusive ends: a region at 0x1000 of size 0x100 must be listed as
        // ending at 0x10FF.
        EXPECT_EQ(row.last, region->base + region->size - 1) << region->name;
        EXPECT_TRUE(row.what.starts_with(region->name)) << "\"" << row.what << "\" is not " << region->name;
    }
    for (const Region& r : memory_map::kRegions) {
        if (r.kind == Kind::Device) continue;
        bool listed = false;
        for (const ReadmeRow& row : rows) listed |= row.first == r.base;
        EXPECT_TRUE(listed) << r.name << " is missing from the README's memory map";
    }
}

// The core reaches every memory of the map from its first word to its last,
// and nothing just past it.
TEST(MemoryMap, BoardHasEveryMemory) {
    Board board;
    for (const Region& r : memory_map::kRegions) {
        if (r.kind == Kind::Device) continue;
        uint32_t value;
        EXPECT_TRUE(board.cpu().peek(r.base, 4, value)) << r.name;
        // The last word starts four bytes before the end, and the next read starts exactly at the
        // end, so a size wrong by one word in either direction shows.
        EXPECT_TRUE(board.cpu().peek(r.base + r.size - 4, 4, value)) << r.name;
        EXPECT_FALSE(board.cpu().peek(r.base + r.size, 4, value)) << r.name;
    }
}

} // namespace
} // namespace emu
