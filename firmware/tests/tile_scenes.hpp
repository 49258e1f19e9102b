#pragma once
// Generated scenes of the tile-and-sprite screen, the same on the target and
// in the host's tests: tile sets and sprite sheets of every depth built at
// compile time (so on the target they lie in flash), maps larger than the
// screen, and cases that place sprites at and past every edge, flipped, behind
// and in front, with palette offsets and transparent pixels.
#include <cstddef>
#include <cstdint>

#include "display/image.hpp"
#include "display/tile_rows.hpp"

namespace tile_scenes {

using up_nivra::up_image::uc_Image;
using up_nivra::up_image::uc_TileMap;
using up_nivra::up_mode::uc_Sprite;
using up_nivra::up_mode::uc_TextLine;
using up_nivra::up_mode::uc_TileLayer;

template <size_t N>
struct Bytes {
    alignas(4) uint8_t at[N > 0 ? N : 1];
};

constexpr size_t imageBytes(unsigned bits, unsigned width, unsigned height, unsigned frames) {
    return (width * bits + 7) / 8 * height * frames;
}

// A pixel's index: a mix of its place and the seed, about one in seven of
// them 0, within the depth.
constexpr unsigned pixelValue(unsigned bits, unsigned seed, unsigned frame, unsigned x, unsigned y) {
    const unsigned h = x * 7 + y * 13 + frame * 29 + seed * 3 + (x * y) % 5;
    const unsigned range = bits == 8 ? 61 : (1u << bits);
    return h % 7 == 3 ? 0 : h % range;
}

template <unsigned Bits, unsigned Width, unsigned Height, unsigned Frames>
constexpr Bytes<imageBytes(Bits, Width, Height, Frames)> makePixels(unsigned seed) {
    Bytes<imageBytes(Bits, Width, Height, Frames)> out{};
    constexpr unsigned rowBytes = (Width * Bits + 7) / 8;
    for (unsigned f = 0; f < Frames; ++f) {
        for (unsigned y = 0; y < Height; ++y) {
            for (unsigned x = 0; x < Width; ++x) {
                const unsigned bit = x * Bits;
                const size_t byte = (f * Height + y) * rowBytes + bit / 8;
                out.at[byte] = static_cast<uint8_t>(out.at[byte] | pixelValue(Bits, seed, f, x, y)
                                                                       << (8 - Bits - bit % 8));
            }
        }
    }
    return out;
}

constexpr unsigned tileCount = 24;
constexpr unsigned mapWidth = 41;  // 328 pixels
constexpr unsigned mapHeight = 27; // 216 pixels

// Entries of every kind: tiles with and without flips, empty ones and tile
// numbers past the set's last.
struct MapEntries {
    uint16_t at[mapWidth * mapHeight];
};
constexpr MapEntries makeMap() {
    MapEntries m{};
    for (unsigned j = 0; j < mapHeight; ++j) {
        for (unsigned i = 0; i < mapWidth; ++i) {
            const unsigned h = i * 5 + j * 11 + (i * j) % 7;
            uint16_t e = static_cast<uint16_t>(h % (tileCount + 2));
            if (h % 13 == 0) e = uc_TileMap::empty;
            if (h % 3 == 1) e |= uc_TileMap::flipX;
            if (h % 4 == 2) e |= uc_TileMap::flipY;
            m.at[j * mapWidth + i] = e;
        }
    }
    return m;
}

inline constexpr auto tiles8 = makePixels<8, 8, 8, tileCount>(1);
inline constexpr auto tiles4 = makePixels<4, 8, 8, tileCount>(2);
inline constexpr auto tiles2 = makePixels<2, 8, 8, tileCount>(3);
inline constexpr auto tiles1 = makePixels<1, 8, 8, tileCount>(4);
inline constexpr auto mapEntries = makeMap();

inline constexpr auto sheet8 = makePixels<8, 16, 16, 4>(5);
inline constexpr auto sheet4 = makePixels<4, 13, 9, 3>(6);
inline constexpr auto sheet2 = makePixels<2, 7, 11, 2>(7);
inline constexpr auto sheet1 = makePixels<1, 20, 5, 2>(8);
inline constexpr auto big8 = makePixels<8, 64, 64, 1>(9);
inline constexpr auto tooWide = makePixels<8, 65, 4, 1>(10);

constexpr uc_Image image(unsigned bits, unsigned w, unsigned h, unsigned frames, const uint8_t* pixels,
                         bool keyed, uint16_t transparent) {
    return uc_Image{static_cast<uint16_t>(w),
                    static_cast<uint16_t>(h),
                    static_cast<uint16_t>(frames),
                    static_cast<uint8_t>(bits),
                    keyed ? uc_Image::hasTransparent : uint8_t(0),
                    transparent,
                    0,
                    nullptr,
                    pixels};
}

inline constexpr uc_Image tileSets[] = {
    image(8, 8, 8, tileCount, tiles8.at, false, 0), image(4, 8, 8, tileCount, tiles4.at, false, 0),
    image(2, 8, 8, tileCount, tiles2.at, false, 0), image(1, 8, 8, tileCount, tiles1.at, false, 0)};
inline constexpr uc_TileMap map{mapWidth, mapHeight, mapEntries.at};
// A map narrower and shorter than the screen, for the clamped layer's edges.
inline constexpr uc_TileMap smallMap{20, 9, mapEntries.at};

inline constexpr uc_Image sheets[] = {
    image(8, 16, 16, 4, sheet8.at, true, 0), image(4, 13, 9, 3, sheet4.at, true, 5),
    image(2, 7, 11, 2, sheet2.at, false, 0), image(1, 20, 5, 2, sheet1.at, true, 0),
    image(8, 64, 64, 1, big8.at, true, 17),  image(8, 65, 4, 1, tooWide.at, false, 0)};

// The palette every scene uses: 256 different colours, entry 0 the backdrop.
constexpr uint16_t paletteColour(long i) { return static_cast<uint16_t>(0x1082 + i * 0x2F1B % 0xFFFF + i); }

struct Colours {
    uint16_t at[256];
};
constexpr Colours makeColours() {
    Colours c{};
    for (long i = 0; i < 256; ++i) c.at[i] = paletteColour(i);
    return c;
}
inline constexpr Colours colours = makeColours();

// The sheets with the palette, for the Direct screen: the 8-bit one's palette
// shorter than its indices reach.
constexpr uc_Image withPalette(uc_Image im) {
    im.palette = colours.at;
    im.paletteSize = static_cast<uint16_t>(im.bitsPerPixel == 8 ? 50 : 1u << im.bitsPerPixel);
    return im;
}
inline constexpr uc_Image pictures[] = {withPalette(sheets[0]), withPalette(sheets[1]),
                                        withPalette(sheets[2]), withPalette(sheets[3]),
                                        withPalette(sheets[4])};

// Where the Direct screen's case draws them, over a cleared screen: sheet,
// position, frame and mirroring (bit 0 left to right, bit 1 top to bottom).
struct PicturePlacement {
    int sheet;
    long x, y, frame;
    uint8_t mirror;
};
inline constexpr PicturePlacement picturePlacements[] = {
    {0, -5, -7, 1, 0}, {0, 210, 170, 2, 3}, {1, 30, 20, 1, 1},   {2, 60, 20, 0, 2},   {3, 200, 60, 1, 0},
    {4, 80, 60, 0, 3}, {4, -40, 150, 0, 1}, {1, 100, 100, 2, 0}, {0, 103, 104, 3, 1}, {0, 150, 20, 9, 0}};
inline constexpr uint16_t pictureBackground = 0x2104;

struct Case {
    const char* name;
    uc_TileLayer layer;
    uc_Sprite sprites[up_nivra::up_mode::spriteSlots];
    uc_TextLine text[up_nivra::up_mode::textLineSlots];
    bool rasterScroll; // the row hook moves the scroll and recolours the backdrop row by row
};

// The row hook of the raster case: every row further to the left, and down
// by a row every eighth row.
// It also gives the backdrop, entry 0, a colour of its own on every row.
constexpr uint16_t rasterBackdrop(long y) { return static_cast<uint16_t>(0x0841 * (y % 31)); }

inline void rasterScroll(uc_TileLayer& layer, long y) {
    layer.scrollX = 37 - 3 * y;
    layer.scrollY = -11 + y / 8;
}

constexpr long caseCount = 11;
// The test image draws case k from k caseSpacingMs + 10 ms on; its frame is on
// the panel by k caseSpacingMs + caseShownMs.
constexpr long caseSpacingMs = 150;
constexpr long caseShownMs = 140;

inline uc_Sprite placed(long sheet, long x, long y, long frame, uint8_t flags, uint8_t offset) {
    return uc_Sprite{&sheets[sheet],
                     static_cast<int16_t>(x),
                     static_cast<int16_t>(y),
                     static_cast<uint16_t>(frame),
                     offset,
                     static_cast<uint8_t>(flags | uc_Sprite::visible)};
}

// Case k: its layer, its 64 sprite slots and its text.
inline void buildCase(long k, Case& c) {
    c = Case{};
    c.name = "";
    const long depth = k % 4;
    c.layer = uc_TileLayer{&tileSets[depth], &map, 0, 0, true};
    long n = 0;
    auto add = [&](const uc_Sprite& s) {
        if (n < up_nivra::up_mode::spriteSlots) c.sprites[n++] = s;
    };
    constexpr uint8_t fx = uc_Sprite::flipX, fy = uc_Sprite::flipY, behind = uc_Sprite::behindTiles;
    switch (k) {
    case 0:
        c.name = "scroll phases 0 and 0, no sprites";
        break;
    case 1:
        c.name = "scroll phase 3 and 5, sprites past every edge";
        c.layer.scrollX = 3 + 8 * 9;
        c.layer.scrollY = 5;
        for (long i = 0; i < 4; ++i) {
            const uint8_t flip = static_cast<uint8_t>(i & 1 ? fx : 0) | static_cast<uint8_t>(i & 2 ? fy : 0);
            add(placed(0, -15 + i, 20 + 20 * i, i, flip, 0));
            add(placed(0, 219 - i, 30 + 20 * i, i, flip, 3));
            add(placed(0, 40 + 30 * i, -15 + i, i, flip, 0));
            add(placed(0, 50 + 30 * i, 175 - i, i, flip, 7));
            add(placed(1, -12 + i, 100 + 10 * i, i % 3, flip, 40));
            add(placed(3, 200 + i, 150 + i, i % 2, flip, 0));
        }
        add(placed(0, -16, 50, 0, 0, 0)); // just off each edge
        add(placed(0, 220, 50, 0, 0, 0));
        add(placed(0, 90, -16, 0, 0, 0));
        add(placed(0, 90, 176, 0, 0, 0));
        break;
    case 2:
        c.name = "negative scroll, flips and priority";
        c.layer.scrollX = -1000 + 6;
        c.layer.scrollY = -333;
        for (long i = 0; i < 24; ++i) {
            add(placed(i % 4, 10 + 9 * i, 20 + 6 * i, i,
                       static_cast<uint8_t>((i % 4) * 2 | (i % 3 == 0 ? behind : 0)),
                       static_cast<uint8_t>(i * 11)));
        }
        add(placed(4, 100, 60, 0, behind, 0));
        add(placed(4, 120, 80, 0, fx | fy, 200));
        break;
    case 3:
        c.name = "clamped at the map's far corner";
        c.layer.wrap = false;
        c.layer.scrollX = 5000;
        c.layer.scrollY = 5000;
        add(placed(5, 10, 10, 0, 0, 0)); // too wide: not drawn
        add(placed(0, 30, 30, 4, 0, 0)); // a frame past the sheet's last: not drawn
        add(placed(0, 50, 30, 1, 0, 0));
        break;
    case 4:
        c.name = "clamped, the map smaller than the screen";
        c.layer.wrap = false;
        c.layer.map = &smallMap;
        c.layer.scrollX = -40;
        c.layer.scrollY = 7;
        add(placed(0, 150, 60, 2, behind, 0));
        add(placed(1, 100, 70, 0, behind | fx, 0));
        break;
    case 5:
        c.name = "every slot on one row, front and behind";
        c.layer.scrollX = 7;
        c.layer.scrollY = 1;
        for (long i = 0; i < up_nivra::up_mode::spriteSlots; ++i) {
            add(placed(0, -8 + 3 * i, 80 + i % 5, i % 4,
                       static_cast<uint8_t>((i % 2 ? fx : 0) | (i % 5 == 0 ? behind : 0)),
                       static_cast<uint8_t>(i)));
        }
        break;
    case 6:
        c.name = "text over sprites";
        c.layer.scrollX = 4;
        c.layer.scrollY = 170;
        add(placed(0, 10, 8, 0, 0, 0));
        c.text[0] = uc_TextLine{"SCORE 01234", 4, 4, 200};
        c.text[1] = uc_TextLine{"wraps off the edge ~!", 180, 100, 3};
        c.text[2] = uc_TextLine{"left", -7, 173, 9};
        c.text[5] = uc_TextLine{"over", 8, 6, 1};
        break;
    case 7:
        c.name = "raster scroll";
        c.layer.tileSet = &tileSets[0];
        c.rasterScroll = true;
        add(placed(4, 80, 40, 0, 0, 100));
        break;
    case 8:
        c.name = "hidden and empty slots";
        c.layer.scrollX = 1;
        c.layer.scrollY = 2;
        add(placed(0, 20, 20, 0, 0, 0));
        c.sprites[n - 1].flags = 0; // not visible
        add(uc_Sprite{nullptr, 30, 30, 0, 0, uc_Sprite::visible});
        add(placed(2, 40, 40, 1, fy, 0));
        break;
    case 10:
        // The plain copies of every count and every alignment of source and
        // target, each sprite's rows just above and below it another's.
        c.name = "plain sprites cut at every column, rows overlapping";
        c.layer.scrollX = 8 * 3 + 6;
        c.layer.scrollY = 2;
        for (long i = 0; i < up_nivra::up_mode::spriteSlots; ++i) {
            const long x = i < 16 ? -15 + i : (i < 32 ? 188 + i : 30 + 5 * (i - 32));
            add(placed(0, x, -6 + 5 * (i % 32) + i / 32, i % 4,
                       static_cast<uint8_t>((i % 2 ? fx : 0) | (i / 2 % 2 ? fy : 0)), 0));
        }
        break;
    default:
        c.name = "no tiles";
        c.layer.tileSet = nullptr;
        add(placed(0, 100, 100, 3, fx, 0));
        break;
    }
}

} // namespace tile_scenes
