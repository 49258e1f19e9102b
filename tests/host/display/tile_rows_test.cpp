// The row composer of the tile-and-sprite screen against the rules of its
// picture (tests/support/tile_rules.hpp), pixel by pixel, on the generated
// scenes of firmware/tests/tile_scenes.hpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "display/tile_rows.hpp"
#include "tests/tile_scenes.hpp"
#include "tile_rules.hpp"

using namespace up_nivra::up_mode;

namespace {

template <typename... Args>
std::string format(const char* pattern, Args... args) {
    char text[80];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

struct Frame {
    uc_TileLayer layer{};
    uc_Sprite sprites[spriteSlots]{};
    uc_TextLine text[textLineSlots]{};
    void (*rowHook)(uc_TileLayer& layer, long y) = nullptr; // changes the layer before row y
};

Frame fromCase(long k) {
    tile_scenes::Case c;
    tile_scenes::buildCase(k, c);
    Frame f;
    f.layer = c.layer;
    for (long i = 0; i < spriteSlots; ++i) f.sprites[i] = c.sprites[i];
    for (long i = 0; i < textLineSlots; ++i) f.text[i] = c.text[i];
    if (c.rasterScroll) f.rowHook = tile_scenes::rasterScroll;
    return f;
}

// Rows first ... last of the frame, composed and ruled; the first pixel that
// differs, or an empty text.
// The list persists from one frame to the next, as the screen's does.
std::string firstDifference(Frame f, int first = 0, int last = tile_rules::kHeight - 1) {
    static uc_SpriteList list;
    gatherSprites(f.sprites, f.text, list);
    alignas(4) uint8_t buffer[rowBufferBytes + 4];
    for (int y = 0; y < tile_rules::kHeight; ++y) {
        if (f.rowHook != nullptr) f.rowHook(f.layer, y);
        if (y < first || y > last) continue;
        buffer[rowBufferBytes] = 0xA5;
        const uint8_t* row = composeRow(f.layer, f.sprites, list, f.text, y, buffer, f.rowHook == nullptr);
        if (buffer[rowBufferBytes] != 0xA5) return format("row %d wrote past the buffer", y);
        if (row < buffer || row + tile_rules::kWidth > buffer + rowBufferBytes)
            return "row outside the buffer";
        for (int x = 0; x < tile_rules::kWidth; ++x) {
            const unsigned expected = tile_rules::indexAt(f.layer, f.sprites, f.text, x, y);
            if (row[x] != expected) {
                return format("(%d, %d): %u, expected %u", x, y, unsigned(row[x]), expected);
            }
        }
    }
    return "";
}

TEST(TileRows, EveryPixelOfEveryGeneratedScene) {
    for (long k = 0; k < tile_scenes::caseCount; ++k) {
        tile_scenes::Case c;
        tile_scenes::buildCase(k, c);
        EXPECT_EQ(firstDifference(fromCase(k)), "") << "case " << k << ": " << c.name;
    }
}

TEST(TileRows, ScrollAtEveryPhaseOfATileInEveryDepthWrappedAndClamped) {
    for (const bool wrap : {true, false}) {
        for (long depth = 0; depth < 4; ++depth) {
            for (int px = 0; px < 8; ++px) {
                for (int py = 0; py < 8; ++py) {
                    Frame f;
                    f.layer = {&tile_scenes::tileSets[depth], &tile_scenes::map, 8 * 5 + px, 8 * 2 + py,
                               wrap};
                    EXPECT_EQ(firstDifference(f), "") << "depth " << depth << ", phase " << px << ", " << py
                                                      << (wrap ? " wrapped" : " clamped");
                }
            }
        }
    }
}

TEST(TileRows, ScrollWrapsPastTheMapEdgesBothWays) {
    const long w = tile_scenes::mapWidth * 8, h = tile_scenes::mapHeight * 8;
    for (const long sx : {w - 3, w - 220 + 5, -1L, -w - 9, 7 * w + 2}) {
        for (const long sy : {h - 1, h - 100, -5L, 3 * h + 4}) {
            Frame f;
            f.layer = {&tile_scenes::tileSets[0], &tile_scenes::map, int32_t(sx), int32_t(sy), true};
            EXPECT_EQ(firstDifference(f), "") << "scroll " << sx << ", " << sy;
        }
    }
}

// Tile sets of every depth off a word boundary, which the row cache does not
// take, are copied pixel by pixel.
TEST(TileRows, TilesOffAWordBoundaryInEveryDepth) {
    for (const up_nivra::up_image::uc_Image& aligned : tile_scenes::tileSets) {
        const size_t size = aligned.frames * aligned.frameBytes();
        std::vector<uint8_t> bytes(size + 4);
        std::copy(aligned.pixels, aligned.pixels + size, bytes.begin() + 1);
        up_nivra::up_image::uc_Image set = aligned;
        set.pixels = bytes.data() + 1;
        for (const bool wrap : {true, false}) {
            Frame f;
            f.layer = {&set, &tile_scenes::map, 8 * 30 + 5, 8 * 9 + 2, wrap};
            EXPECT_EQ(firstDifference(f), "") << int(set.bitsPerPixel) << " bits, " << (wrap ? "wrapped" : "clamped");
        }
    }
}

// A map in RAM changed between two frames: the second shows the change, also
// where its first row reads the map row that the first frame's last row read
// (the map as high as the screen, wrapping).
TEST(TileRows, AMapInRamChangedBetweenFrames) {
    std::vector<uint16_t> entries(tile_scenes::mapEntries.at,
                                  tile_scenes::mapEntries.at + std::size(tile_scenes::mapEntries.at));
    const up_nivra::up_image::uc_TileMap map{tile_scenes::mapWidth, 176 / 8, entries.data()};
    Frame f;
    f.layer = {&tile_scenes::tileSets[0], &map, 13, 4, true};
    EXPECT_EQ(firstDifference(f), "");
    for (uint16_t& e : entries) e = static_cast<uint16_t>((e + 5) % tile_scenes::tileCount);
    EXPECT_EQ(firstDifference(f), "");
}

// A row hook that changes one thing of the layer within the rows of a tile:
// every row shows the layer as the hook left it for that row.
TEST(TileRows, ARowHookChangesTheLayerWithinTheRowsOfATile) {
    static const up_nivra::up_image::uc_Image otherTiles = [] {
        up_nivra::up_image::uc_Image set = tile_scenes::tileSets[0];
        set.pixels += 64;
        --set.frames;
        return set;
    }();
    struct Hook {
        const char* name;
        void (*change)(uc_TileLayer& layer, long y);
    };
    const Hook hooks[] = {
        {"scroll down", [](uc_TileLayer& layer, long y) { layer.scrollY = 190 + y / 3; }},
        {"scroll across", [](uc_TileLayer& layer, long y) { layer.scrollX = 300 + y / 3; }},
        {"tile set", [](uc_TileLayer& layer,
                        long y) { layer.tileSet = y % 3 == 2 ? &otherTiles : &tile_scenes::tileSets[0]; }},
        {"map", [](uc_TileLayer& layer,
                   long y) { layer.map = y % 3 == 2 ? &tile_scenes::smallMap : &tile_scenes::map; }},
        {"wrapping", [](uc_TileLayer& layer, long y) { layer.wrap = y % 3 != 2; }},
    };
    for (const Hook& hook : hooks) {
        Frame f;
        f.layer = {&tile_scenes::tileSets[0], &tile_scenes::map, 300, 190, true};
        f.rowHook = hook.change;
        EXPECT_EQ(firstDifference(f), "") << hook.name;
    }
}

// Every sheet at and past each edge, in each of the four flips.
TEST(TileRows, SpritesAtAndPastEveryEdgeInEveryFlip) {
    for (long sheet = 0; sheet < 5; ++sheet) {
        const int w = tile_scenes::sheets[sheet].width, h = tile_scenes::sheets[sheet].height;
        for (uint8_t flips = 0; flips < 4; ++flips) {
            for (const int x : {-w, -w + 1, -1, 0, 1, 219 - w, 220 - w, 221 - w, 219, 220}) {
                for (const int y : {-h, -h + 1, -1, 0, 175 - h, 176 - h, 177 - h, 175, 176}) {
                    Frame f;
                    f.sprites[9] =
                        tile_scenes::placed(sheet, x, y, 1 % tile_scenes::sheets[sheet].frames,
                                            static_cast<uint8_t>(flips * uc_Sprite::flipX), flips / 2);
                    const int first = std::max(0, y - 1), last = std::min(175, y + h);
                    if (first > last) continue;
                    EXPECT_EQ(firstDifference(f, first, last), "")
                        << "sheet " << sheet << " at " << x << ", " << y << ", flips " << int(flips);
                }
            }
        }
    }
}

// A sprite behind the tiles shows only through index 0; over another sprite
// the higher slot wins, in either group.
TEST(TileRows, PriorityAgainstTheTilesAndBetweenSlots) {
    for (const uint8_t lowFlags : {uint8_t(0), uc_Sprite::behindTiles}) {
        for (const uint8_t highFlags : {uint8_t(0), uc_Sprite::behindTiles}) {
            Frame f;
            f.layer = {&tile_scenes::tileSets[0], &tile_scenes::map, 3, 3, true};
            f.sprites[2] = tile_scenes::placed(0, 50, 50, 0, lowFlags, 10);
            f.sprites[40] = tile_scenes::placed(0, 58, 54, 1, highFlags, 20);
            EXPECT_EQ(firstDifference(f, 45, 75), "") << int(lowFlags) << " under " << int(highFlags);
        }
    }
}

// An image's transparent index and an index that comes to 0 with the offset
// are not drawn; without the key every other value is.
TEST(TileRows, TransparentPixelsAreSkipped) {
    for (const long sheet : {0L, 1L, 2L, 4L}) {
        for (const uint8_t offset : {uint8_t(0), uint8_t(1), uint8_t(200), uint8_t(251)}) {
            Frame f;
            f.layer = {&tile_scenes::tileSets[1], &tile_scenes::map, 0, 0, true};
            f.sprites[0] = tile_scenes::placed(sheet, 30, 30, 0, 0, offset);
            EXPECT_EQ(firstDifference(f, 29, 95), "") << "sheet " << sheet << ", offset " << int(offset);
        }
    }
}

} // namespace
