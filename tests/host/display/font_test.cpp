/*
 * These tests check the font's bytes first and the drawing of its glyphs second. FontTable turns a
 * character code into a pointer to that glyph's bytes, and drawGlyph turns those bytes into calls
 * to a plot function. The drawing tests gather the plotted points in a set, so they compare which
 * pixels are lit, not the order or number of calls.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <utility>

#include "display/font.hpp"
#include "display/tic80_font.hpp"

using up_nivra::up_font::drawGlyph;
using up_nivra::up_font::FontTable;
using up_nivra::up_font::uc_TIC80;

namespace {

// Has the same layout as a glyph in the table: the width byte, then six column bytes with unused
// columns zero. In a column byte, bit 0 is the top row.
struct Record {
    uint8_t code;
    uint8_t width;
    std::array<uint8_t, 6> columns;
};

// Records picked from the font's reference table: the first and last codes,
// the one glyph six columns wide, descenders using row 5, and some letters.
constexpr Record referenceRecords[] = {
    {0x20, 4, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, {0x30, 5, {0x0E, 0x19, 0x15, 0x13, 0x0E, 0x00}},
    {0x39, 6, {0x02, 0x15, 0x15, 0x15, 0x15, 0x0E}}, {0x41, 5, {0x1E, 0x09, 0x09, 0x09, 0x1E, 0x00}},
    {0x43, 5, {0x0E, 0x11, 0x11, 0x11, 0x11, 0x00}}, {0x5C, 5, {0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
    {0x67, 5, {0x00, 0x04, 0x2A, 0x2A, 0x1C, 0x00}}, {0x70, 5, {0x00, 0x3E, 0x12, 0x12, 0x0C, 0x00}},
    {0x7C, 3, {0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {0x7F, 1, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
};

} // namespace

TEST(Tic80Font, HeaderDescribesSixBySixCellsFromSpace) {
    const uint8_t* font = uc_TIC80::font();
    EXPECT_EQ(font[0], 6);
    EXPECT_EQ(font[1], 6);
    EXPECT_EQ(font[2], 32);
    EXPECT_EQ(font[3], 0);
    // Four header bytes and 96 records (codes 32 to 127) of 7 bytes each: 4 + 96 * 7 = 676.
    EXPECT_EQ(uc_TIC80::size, 676u);
}

TEST(Tic80Font, RecordsMatchTheReferenceTable) {
    const FontTable font(uc_TIC80::font());
    for (const Record& expected : referenceRecords) {
        // The cast makes the code print as a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << int(expected.code));
        const uint8_t* glyph = font.glyph(expected.code);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph[0], expected.width);
        for (unsigned column = 0; column < 6; ++column) {
            EXPECT_EQ(glyph[1 + column], expected.columns[column]) << "column " << column;
        }
    }
    // The last record ends exactly at the end of the table.
    EXPECT_EQ(font.glyph(0x7F) + 7, uc_TIC80::font() + uc_TIC80::size);
}

TEST(Tic80Font, EveryGlyphFitsItsCellAndLeavesUnusedColumnsEmpty) {
    const FontTable font(uc_TIC80::font());
    for (unsigned code = 32; code <= 127; ++code) {
        const uint8_t* glyph = font.glyph(static_cast<uint8_t>(code));
        ASSERT_NE(glyph, nullptr) << code;
        ASSERT_LE(glyph[0], font.cellWidth()) << code;
        for (unsigned column = 0; column < font.cellWidth(); ++column) {
            // Bits from the cell height upwards would light rows below the cell. With a height of
            // 6 the largest column byte that passes is 0x3F.
            EXPECT_EQ(glyph[1 + column] >> font.height(), 0) << code << " column " << column;
            if (column >= glyph[0]) {
                EXPECT_EQ(glyph[1 + column], 0) << code << " column " << column;
            }
        }
    }
}

TEST(FontTable, HasNoGlyphOutsideItsCodes) {
    const FontTable font(uc_TIC80::font());
    // 31 and 128 are the direct neighbours of the font's first and last codes, so they catch a
    // range check that is off by one.
    for (unsigned code : {0u, 10u, 31u, 128u, 200u, 255u}) {
        EXPECT_EQ(font.glyph(static_cast<uint8_t>(code)), nullptr) << code;
    }
}

namespace {

using Pixels = std::set<std::pair<int32_t, int32_t>>;

// The result of glyph() is passed on unchecked, so the code has to be one the font contains.
Pixels glyphPixels(uint8_t code, int32_t left, int32_t top) {
    const FontTable font(uc_TIC80::font());
    Pixels pixels;
    drawGlyph(font.glyph(code), font.height(), left, top, 220, 176, [&](int32_t x, int32_t y) {
        pixels.insert({x, y});
    });
    return pixels;
}

Pixels shifted(const Pixels& pixels, int32_t dx, int32_t dy) {
    Pixels moved;
    for (auto [x, y] : pixels) {
        moved.insert({x + dx, y + dy});
    }
    return moved;
}

} // namespace

TEST(DrawGlyph, PlotsTheSetBitsColumnByColumn) {
    // 'A': columns 1E 09 09 09 1E.
    const Pixels expected = {{10, 21}, {10, 22}, {10, 23}, {10, 24}, {11, 20}, {11, 23}, {12, 20},
                             {12, 23}, {13, 20}, {13, 23}, {14, 21}, {14, 22}, {14, 23}, {14, 24}};
    // 0x1E has bits 1 to 4 set, which gives rows 21 to 24 for a top of 20; 0x09 has bits 0 and 3,
    // which gives rows 20 and 23.
    EXPECT_EQ(glyphPixels('A', 10, 20), expected);
}

TEST(DrawGlyph, SkipsColumnsLeftOfTheScreen) {
    const Pixels whole = glyphPixels('H', 10, 20);
    Pixels expected;
    // Moving the glyph from 10 to -2 is a shift of -12; what then lies at negative x must be
    // missing.
    for (auto [x, y] : shifted(whole, -12, 0)) {
        if (x >= 0) {
            expected.insert({x, y});
        }
    }
    EXPECT_EQ(glyphPixels('H', -2, 20), expected);
    // The set is ordered by x first, so its first element holds the leftmost column.
    EXPECT_EQ(glyphPixels('H', -2, 20).begin()->first, 0);
}

TEST(DrawGlyph, SkipsColumnsAtOrRightOfTheWidth) {
    // From 217 only the cell's first three columns, 217 to 219, are on the screen.
    for (auto [x, y] : glyphPixels('H', 217, 20)) {
        EXPECT_LT(x, 220) << y;
    }
    EXPECT_FALSE(glyphPixels('H', 217, 20).empty());
}

TEST(DrawGlyph, DrawsNothingWhenTheCellStartsOffTheTopOrBottom) {
    // Unlike the left edge, the top edge is decided for the whole cell: at -1 nothing is drawn,
    // although five of its six rows would be on the screen.
    EXPECT_TRUE(glyphPixels('H', 10, -1).empty());
    EXPECT_TRUE(glyphPixels('H', 10, 176).empty());
    // A cell starting on the last row hands its lower rows on for the pixel
    // primitive to reject.
    EXPECT_EQ(glyphPixels('H', 10, 175), shifted(glyphPixels('H', 10, 0), 0, 175));
}
