#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "demo/palette.hpp"

namespace {

constexpr SFixed raw(int32_t r) { return SFixed::fromRaw(r); }

// A palette with one guard entry past its end, to show that colormap writes exactly `count`.
struct Built {
    std::vector<int16_t> entries;
    int16_t guard;
};

constexpr int16_t kGuard = 0x5a5a;

Built build(const int32_t* stops, int32_t stopCount, int32_t count) {
    std::vector<int16_t> block(count + 1, kGuard);
    palette::colormap(stops, stopCount, block.data(), count);
    const int16_t guard = block.back();
    block.pop_back();
    return {block, guard};
}

uint16_t at(const Built& p, int i) {
    return static_cast<uint16_t>(p.entries[i < 0 ? p.entries.size() + i : i]);
}

struct Entry {
    int index; // negative: from the end
    uint16_t colour;
};

struct PaletteCase {
    const char* name;
    const int32_t* stops;
    int32_t count;
    std::vector<Entry> entries;
};

void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }

class DemoPalettes : public testing::TestWithParam<PaletteCase> {};

TEST_P(DemoPalettes, EntriesAreTheGradientColours) {
    const PaletteCase& c = GetParam();
    const Built p = build(c.stops, palette::stopCount, c.count);
    EXPECT_EQ(p.guard, kGuard) << "wrote past entry " << c.count - 1;
    for (const Entry& e : c.entries) EXPECT_EQ(at(p, e.index), e.colour) << c.name << " entry " << e.index;
}

INSTANTIATE_TEST_SUITE_P(FourDemoPalettes, DemoPalettes,
                         testing::Values(PaletteCase{"palette512A",
                                                     palette::stopsA,
                                                     512,
                                                     {{0, 0xffff},
                                                      {1, 0xffff},
                                                      {2, 0xffff},
                                                      {3, 0xffdf},
                                                      {93, 0x947b},
                                                      {169, 0x0000},
                                                      {-3, 0xdfc0},
                                                      {-2, 0xdfe0},
                                                      {-1, 0xdfe0}}},
                                         PaletteCase{"palette384A",
                                                     palette::stopsA,
                                                     384,
                                                     {{0, 0xffff},
                                                      {1, 0xffff},
                                                      {2, 0xffff},
                                                      {3, 0xffdf},
                                                      {70, 0x947c},
                                                      {128, 0x0000},
                                                      {-3, 0xdf80},
                                                      {-2, 0xdfa0},
                                                      {-1, 0xdfa0}}},
                                         PaletteCase{"palette512B",
                                                     palette::stopsB,
                                                     512,
                                                     {{0, 0xffff},
                                                      {169, 0xe106},
                                                      {185, 0xf061},
                                                      {277, 0xf162},
                                                      {349, 0xeb62},
                                                      {-3, 0xdfe0},
                                                      {-2, 0xdfe0},
                                                      {-1, 0xdfe0}}},
                                         PaletteCase{"palette384B",
                                                     palette::stopsB,
                                                     384,
                                                     {{0, 0xffff},
                                                      {128, 0xe106},
                                                      {140, 0xf061},
                                                      {210, 0xf162},
                                                      {264, 0xeb62},
                                                      {-3, 0xdfa0},
                                                      {-2, 0xdfc0},
                                                      {-1, 0xdfc0}}}),
                         [](const testing::TestParamInfo<PaletteCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Colormap, WithoutStopsThePaletteIsBlack) {
    const Built p = build(palette::stopsA, 0, 40);
    for (int16_t e : p.entries) EXPECT_EQ(e, 0);
    EXPECT_EQ(p.guard, kGuard);
}

TEST(Colormap, EntriesPastTheLastStopTakeItsColour) {
    // White at 0 to pure red at 50 %: the second half of the palette is red.
    const int32_t stops[] = {255, 255, 255, 0, 255, 0, 0, 50};
    const Built p = build(stops, 2, 16);
    EXPECT_EQ(at(p, 0), 0xffff);
    EXPECT_NE(at(p, 7), 0xf800);
    for (int i = 8; i < 16; ++i) EXPECT_EQ(at(p, i), 0xf800) << "entry " << i;
}

TEST(Colormap, AStopThatDoesNotMoveForwardAddsNoEntries) {
    // The second stop sits at the first one's position; the segment after it starts from
    // its colour, black, not from white.
    const int32_t stops[] = {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 100};
    const Built p = build(stops, 3, 8);
    for (int16_t e : p.entries) EXPECT_EQ(e, 0);
}

TEST(PaletteArithmetic, Mod) {
    struct Case {
        int32_t a, b, expected; // raw
    } const cases[] = {
        {-256, 92160, -256},    // mod(−1.0, 360.0) = −1.0
        {102400, 92160, 10240}, // mod(400.0, 360.0) = 40.0
        {92160, 92160, 0},      // mod(360.0, 360.0) = 0
        {-92416, 92160, -256},  // mod(−361.0, 360.0): the quotient is truncated, −1.0
        {640, 512, 128},        // mod(2.5, 2.0) = 0.5
    };
    for (const Case& c : cases)
        EXPECT_EQ(palette::mod(raw(c.a), raw(c.b)).raw(), c.expected) << c.a << " mod " << c.b;
}

TEST(PaletteArithmetic, MidIsTheMedian) {
    const std::array<int32_t, 3> orders[] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3},
                                             {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};
    for (const auto& o : orders) {
        EXPECT_EQ(palette::mid(o[0], o[1], o[2]), 2) << o[0] << o[1] << o[2];
        EXPECT_EQ(palette::mid(SFixed(o[0]), SFixed(o[1]), SFixed(o[2])), SFixed(2)) << o[0] << o[1] << o[2];
    }
    EXPECT_EQ(palette::mid(5, 5, -7), 5);
    EXPECT_EQ(palette::mid(raw(-3), raw(-3), raw(9)), raw(-3));
}

TEST(PaletteArithmetic, Hsl) {
    struct Case {
        int32_t h, s, l; // raw
        uint16_t colour;
    } const cases[] = {
        {0, 256, 128, 0xf800},             // red
        {30720, 256, 128, 0x07e0},         // 120°: green
        {61440, 256, 128, 0x001f},         // 240°: blue
        {15360, 256, 128, 0xffe0},         // 60° falls into the second sector: yellow
        {0, 0, 256, 0xffff},               // white
        {0, 0, 0, 0x0000},                 // black
        {92160 + 30720, 256, 128, 0x07e0}, // 480° is 120°
        {46080, 256, 128, 0x07ff},         // 180°: cyan
        {76800, 256, 128, 0xf81f},         // 300°: magenta
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<uint16_t>(palette::hsl(raw(c.h), raw(c.s), raw(c.l))), c.colour)
            << "hsl(" << c.h << ", " << c.s << ", " << c.l << ")";
}

TEST(PaletteArithmetic, Dorun) {
    struct Case {
        int32_t start, end;
        std::array<int32_t, 5> expected;
    } const cases[] = {
        {-3, 9, {7, 7, 7, 7, 7}},                           // clamped at both ends: the whole array
        {1, 3, {0, 7, 7, 7, 0}},                            // both ends included
        {4, 4, {0, 0, 0, 0, 7}},   {3, 2, {0, 0, 0, 0, 0}}, // empty range
        {-3, -1, {0, 0, 0, 0, 0}},                          // entirely before the array
        {5, 9, {0, 0, 0, 0, 0}},                            // entirely after it
    };
    for (const Case& c : cases) {
        std::array<int32_t, 6> block{}; // one guard element past the five
        palette::dorun(block.data(), 5, c.start, c.end, 7);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(block[i], c.expected[i]) << c.start << ".." << c.end << " at " << i;
        EXPECT_EQ(block[5], 0);
    }
}

} // namespace
