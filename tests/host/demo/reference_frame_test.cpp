/*
 * Three tests pin down the reference model: its palettes against the demo's own colour map code,
 * its sources against fixed numbers, and its field at two opposite corners. The model works
 * without the emulator, so a failure here points at the model or the palette code rather than at a
 * drawn frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "demo/palette.hpp"
#include "reference_frame.hpp"

namespace {

// The host-side model that the emulator checks compare the image with must itself agree
// with the demo's rules.
TEST(ReferenceModel, PalettesAgreeWithColormap) {
    const struct {
        bool listB;
        int entries;
    } cases[] = {{false, 512}, {false, 384}, {true, 512}, {true, 384}};
    for (const auto& c : cases) {
        std::vector<int16_t> built(c.entries);
        palette::colormap(c.listB ? palette::stopsB : palette::stopsA, palette::stopCount, built.data(),
                          c.entries);
        const std::vector<uint16_t> model = reference::palette(c.listB, c.entries);
        // colormap fills signed 16-bit entries, so white is stored as -1. Without the cast it
        // would be compared as -1 against 65535 and fail.
        for (int i = 0; i < c.entries; ++i)
            ASSERT_EQ(model[i], uint16_t(built[i])) << (c.listB ? "B " : "A ") << c.entries << " entry " << i;
    }
}

TEST(ReferenceModel, SourcesMovedOnceFromSeedOne) {
    const std::vector<reference::Source> s = reference::sources(1, 1);
    // Each row is x, y, vx, vy with 8 fraction bits: 765 / 256 is a step of about 2.99 pixels.
    const int32_t expected[4][4] = {
        {39125, 22528, 765, 0}, {27395, 32728, -765, 0}, {17777, 23272, -183, 744}, {28703, 12868, 543, 540}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s[i].x, expected[i][0]) << i;
        EXPECT_EQ(s[i].y, expected[i][1]) << i;
        EXPECT_EQ(s[i].vx, expected[i][2]) << i;
        EXPECT_EQ(s[i].vy, expected[i][3]) << i;
    }
}

TEST(ReferenceModel, FieldIsWhiteFarFromTheSources) {
    // Every source at the top-left corner: the opposite corner gets nothing.
    const std::vector<reference::Source> s = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    const std::vector<uint16_t> f = reference::field(s, 0);
    EXPECT_EQ(f[175 * 220 + 219], 0xffff);
    EXPECT_NE(f[0], 0xffff);
}

} // namespace
