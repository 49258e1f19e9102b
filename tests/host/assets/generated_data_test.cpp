// The data the build made from the fixtures (see CMakeLists.txt), decoded here
// by the layout that firmware/display/image.hpp documents and compared with
// the source files: every pixel of every frame against the PNG as libpng's
// simplified reader gives it, the maps against their tiles as laid out in
// make_fixtures.py, the sound against the tone it holds.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "asset-tests_assets.hpp"
#include "run_converter.hpp"

namespace asset_tests {
namespace {

using up_nivra::up_image::uc_Image;
using up_nivra::up_image::uc_TileMap;

struct SourcePicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // In a picture 18 wide, pixel (2, 1) starts at byte (1 * 18 + 2) * 4 = 80.
    const uint8_t* at(uint32_t x, uint32_t y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

SourcePicture load(const std::string& name) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // A fatal assertion cannot stand in a function that returns a value, so a failed read is
    // recorded and the function goes on.
    EXPECT_TRUE(png_image_begin_read_from_file(&image, fixture(name).c_str())) << name;
    // Set between the two calls: the first fills in the file's own format, and both PNG_IMAGE_SIZE
    // and the second call go by the format asked for here.
    image.format = PNG_FORMAT_RGBA;
    SourcePicture picture{image.width, image.height, std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) << name;
    return picture;
}

// Rounds each channel to the nearest step, the 127 being half the divisor. A channel of 128 gives
// (128 * 31 + 127) / 255 = 16 in five bits and 32 in six, so mid grey is 0x8410.
uint16_t rgb565(const uint8_t* rgba) {
    return uint16_t((rgba[0] * 31 + 127) / 255 << 11 | (rgba[1] * 63 + 127) / 255 << 5 |
                    (rgba[2] * 31 + 127) / 255);
}

struct Pixel {
    bool transparent;
    uint16_t colour;
    uint16_t index; // the palette index; the colour at 16 bits
};

Pixel pixelOf(const uc_Image& image, uint32_t frame, uint32_t x, uint32_t y) {
    const uint8_t* row = image.pixels + frame * image.frameBytes() + y * image.rowBytes();
    bool keyed = image.flags & uc_Image::hasTransparent;
    if (image.bitsPerPixel == 16) {
        uint16_t value = uint16_t(row[2 * x] | row[2 * x + 1] << 8);
        return {keyed && value == image.transparent, value, value};
    }
    uint32_t bit = x * image.bitsPerPixel;
    // The leftmost pixel sits in the highest bits. At 2 bits per pixel, x = 5 gives bit 10, so
    // byte 1 and a shift of 8 - 2 - 2 = 4.
    uint32_t shift = 8 - image.bitsPerPixel - bit % 8;
    uint16_t index = uint16_t(row[bit / 8] >> shift & ((1u << image.bitsPerPixel) - 1));
    EXPECT_LT(index, image.paletteSize);
    return {keyed && index == image.transparent, image.palette[index], index};
}

// Every pixel of every frame, the frames taken from the sheet left to right
// and then top to bottom. `tolerance` is allowed in each 8-bit channel.
void expectPicture(const uc_Image& image, const std::string& file, int tolerance = 0) {
    SourcePicture source = load(file);
    // These assertions return from this function only, before a size that does not fit could lead
    // to reads outside the source.
    ASSERT_EQ(source.width % image.width, 0u);
    ASSERT_EQ(source.height % image.height, 0u);
    uint32_t columns = source.width / image.width;
    ASSERT_EQ(image.frames, columns * (source.height / image.height));
    if (image.bitsPerPixel == 16) {
        EXPECT_EQ(image.palette, nullptr);
        EXPECT_EQ(image.paletteSize, 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(image.pixels) % 2, 0u);
    }
    int wrong = 0;
    for (uint32_t frame = 0; frame < image.frames; ++frame)
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x) {
                // In a sheet with 3 columns of 6 x 4 frames, frame 4 is in column 1 of row 1 and
                // starts at (6, 4).
                const uint8_t* want =
                    source.at(frame % columns * image.width + x, frame / columns * image.height + y);
                Pixel got = pixelOf(image, frame, x, y);
                // Alpha below 128 must come out transparent and the rest opaque; the colour under
                // a transparent pixel is not compared.
                bool ok = got.transparent == (want[3] < 128);
                if (ok && !got.transparent) {
                    if (tolerance == 0) {
                        ok = got.colour == rgb565(want);
                    } else {
                        // Widened back to 8 bits, rounding down: a red of 16 gives 16 * 255 / 31 =
                        // 131. The tolerance has to cover this loss as well as the reduction.
                        int r = (got.colour >> 11) * 255 / 31, g = (got.colour >> 5 & 63) * 255 / 63,
                            b = (got.colour & 31) * 255 / 31;
                        ok = std::abs(r - want[0]) <= tolerance && std::abs(g - want[1]) <= tolerance &&
                             std::abs(b - want[2]) <= tolerance;
                    }
                }
                // Counts each bad pixel but prints only the first five, so a wholly wrong picture
                // does not flood the log; the total is checked at the end.
                if (!ok && ++wrong <= 5)
                    ADD_FAILURE() << file << " frame " << frame << " pixel (" << x << ", " << y
                                  << "): got colour " << got.colour << (got.transparent ? " transparent" : "")
                                  << ", source " << int(want[0]) << "," << int(want[1]) << "," << int(want[2])
                                  << "," << int(want[3]);
            }
    EXPECT_EQ(wrong, 0) << file;
}

TEST(GeneratedImage, IndexedFileKeepsItsPaletteAndIndices) {
    const uc_Image& image = up_assets::indexed2;
    EXPECT_EQ(image.bitsPerPixel, 2);
    EXPECT_EQ(image.rowBytes(), 4u); // 13 pixels: a row ends within its fourth byte
    EXPECT_EQ(image.paletteSize, 4);
    EXPECT_TRUE(image.flags & uc_Image::hasTransparent);
    EXPECT_EQ(image.transparent, 2);
    expectPicture(image, "indexed2.png");
    // Equal colours would not show a reordered palette, so the indices are checked against the
    // fixture's own pattern, such as (5 * 3 + 1) % 4 = 0 at (5, 1).
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) EXPECT_EQ(pixelOf(image, 0, x, y).index, (x * 3 + y) % 4);
}

TEST(GeneratedImage, SheetCutIntoFramesAtTheLeastDepth) {
    const uc_Image& image = up_assets::sheet;
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(image.frames, 6);
    EXPECT_EQ(image.bitsPerPixel, 4); // five colours and the transparent one
    expectPicture(image, "sheet.png");
}

TEST(GeneratedImage, DepthFollowsTheColourCount) {
    struct Case {
        const uc_Image& image;
        const char* file;
        int bits;
        bool transparent;
    } cases[] = {
        {up_assets::two_colours, "two_colours.png", 1, false},
        {up_assets::hundred, "hundred.png", 8, false},
        {up_assets::many, "many.png", 16, true},
        {up_assets::hundred16, "hundred.png", 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(c.image.bitsPerPixel, c.bits);
        EXPECT_EQ(bool(c.image.flags & uc_Image::hasTransparent), c.transparent);
        expectPicture(c.image, c.file);
    }
}

TEST(GeneratedImage, TileSetOfEightByEightTiles) {
    const uc_Image& tiles = up_assets::tiles;
    EXPECT_EQ(tiles.width, 8);
    EXPECT_EQ(tiles.height, 8);
    EXPECT_EQ(tiles.frames, 4);
    EXPECT_EQ(tiles.bitsPerPixel, 8) << "a tile set's depth unless given another";
    expectPicture(tiles, "tiles.png");
}

TEST(GeneratedImage, ReducedColoursStayNearTheSource) {
    const uc_Image& image = up_assets::gradient;
    EXPECT_EQ(image.bitsPerPixel, 4);
    EXPECT_LE(image.paletteSize, 16);
    expectPicture(image, "gradient.png", 24);
}

TEST(GeneratedMap, EveryEncodingGivesTheSameTiles) {
    // A cell holds the tile's number counted from 0, with the flip bits or'ed in; an empty cell
    // has a value of its own, since 0 is a tile.
    constexpr uint16_t E = uc_TileMap::empty, X = uc_TileMap::flipX, Y = uc_TileMap::flipY;
    const uint16_t expected[] = {
        0, 1, 2, 3, E, uint16_t(1 | X), uint16_t(2 | Y), uint16_t(3 | X | Y), 3, E, uint16_t(0 | X), E};
    for (const uc_TileMap* map : {&up_assets::inline_map, &up_assets::external_zlib, &up_assets::base64_plain,
                                  &up_assets::base64_gzip}) {
        // Stops before the loop reads 12 cells from a map of another size.
        ASSERT_EQ(map->width, 4);
        ASSERT_EQ(map->height, 3);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(map->tiles[i], expected[i]) << "cell " << i;
    }
}

TEST(GeneratedSound, MixedDownAndResampledToTheMixerRate) {
    const up_nivra::up_sound::uc_Sample& tone = up_assets::tone;
    EXPECT_EQ(tone.rate, 8000u);
    EXPECT_NEAR(double(tone.length), 800, 1); // 0.1 s
    // A 441 Hz tone at half amplitude on one channel of two: a quarter once mixed.
    int worst = 0;
    for (uint32_t i = 20; i + 20 < tone.length; ++i) {
        // Silence is 128, and the tone swings 127 * 0.25 = 31.75 to each side, from about 96 to
        // 160.
        double want = 128 + 127 * 0.25 * std::sin(2 * M_PI * 441 * i / 8000.0);
        // The error is rounded before it is compared: 2.4 counts as 2 and passes, 2.5 counts as 3
        // and fails.
        worst = std::max(worst, int(std::lround(std::abs(tone.data[i] - want))));
    }
    EXPECT_LE(worst, 2);
}

} // namespace
} // namespace asset_tests
