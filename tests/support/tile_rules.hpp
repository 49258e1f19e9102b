#pragma once
// The tile-and-sprite screen's picture as its rules define it, pixel by pixel,
// written for the tests' expectations without the firmware's row composer: the
// palette index of every pixel of a frame.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "display/image.hpp"
#include "display/tic80_font.hpp"
#include "display/tile_rows.hpp"

namespace tile_rules {

using up_nivra::up_image::uc_Image;
using up_nivra::up_image::uc_TileMap;
using up_nivra::up_mode::uc_Sprite;
using up_nivra::up_mode::uc_TextLine;
using up_nivra::up_mode::uc_TileLayer;

constexpr int kWidth = 220, kHeight = 176;

// Pixel (x, y) of frame f: rows of whole bytes, the leftmost pixel highest.
inline unsigned pixel(const uc_Image& im, unsigned f, unsigned x, unsigned y) {
    const unsigned rowBytes = (im.width * im.bitsPerPixel + 7) / 8;
    const uint8_t* row = im.pixels + (size_t(f) * im.height + y) * rowBytes;
    const unsigned perByte = 8 / im.bitsPerPixel;
    const unsigned byte = row[x / perByte];
    const unsigned slot = x % perByte; // 0 is the leftmost, in the top bits
    return (byte >> (8 - im.bitsPerPixel * (slot + 1))) & ((1u << im.bitsPerPixel) - 1);
}

inline bool isIndexed(const uc_Image& im) {
    return im.bitsPerPixel == 1 || im.bitsPerPixel == 2 || im.bitsPerPixel == 4 || im.bitsPerPixel == 8;
}

// The tile layer's index at screen (x, y); 0 where no tile shows.
inline unsigned tileIndex(const uc_TileLayer& layer, int x, int y) {
    if (!layer.tileSet || !layer.map) return 0;
    const uc_Image& set = *layer.tileSet;
    const uc_TileMap& map = *layer.map;
    if (set.width != 8 || set.height != 8 || !isIndexed(set) || map.width == 0 || map.height == 0) return 0;
    const long w = map.width * 8, h = map.height * 8;
    long mx, my;
    if (layer.wrap) {
        mx = ((long(layer.scrollX) + x) % w + w) % w;
        my = ((long(layer.scrollY) + y) % h + h) % h;
    } else {
        const long cx = std::max(0L, std::min<long>(layer.scrollX, std::max(0L, w - kWidth)));
        const long cy = std::max(0L, std::min<long>(layer.scrollY, std::max(0L, h - kHeight)));
        mx = cx + x;
        my = cy + y;
        if (mx >= w || my >= h) return 0;
    }
    const uint16_t entry = map.tiles[(my / 8) * map.width + mx / 8];
    const unsigned tile = entry & 0x0FFF;
    if (tile == 0x0FFF || tile >= set.frames) return 0;
    unsigned u = mx % 8, v = my % 8;
    if (entry & 0x4000) u = 7 - u;
    if (entry & 0x8000) v = 7 - v;
    return pixel(set, tile, u, v);
}

// A sprite's index at screen (x, y), when it draws one there.
inline std::optional<unsigned> spriteIndex(const uc_Sprite& s, int x, int y) {
    if (!s.image || !(s.flags & uc_Sprite::visible)) return std::nullopt;
    const uc_Image& im = *s.image;
    if (!isIndexed(im) || im.width > 64 || im.height > 64 || s.frame >= im.frames) return std::nullopt;
    const int u0 = x - s.x, v0 = y - s.y;
    if (u0 < 0 || v0 < 0 || u0 >= im.width || v0 >= im.height) return std::nullopt;
    const unsigned u = (s.flags & uc_Sprite::flipX) ? im.width - 1 - u0 : u0;
    const unsigned v = (s.flags & uc_Sprite::flipY) ? im.height - 1 - v0 : v0;
    const unsigned value = pixel(im, s.frame, u, v);
    if ((im.flags & uc_Image::hasTransparent) && value == im.transparent) return std::nullopt;
    const unsigned index = (value + s.paletteOffset) % 256;
    if (index == 0) return std::nullopt;
    return index;
}

// Whether a text line sets pixel (x, y): glyphs of the built-in font, each
// advancing by its width and one column.
inline bool textPixel(const uc_TextLine& line, int x, int y) {
    if (!line.text) return false;
    const uint8_t* font = up_nivra::up_font::uc_TIC80::font();
    const int rows = font[1], cell = font[0], first = font[2];
    if (y < line.y || y >= line.y + rows) return false;
    int left = line.x;
    for (const char* c = line.text; *c; ++c) {
        const int code = static_cast<unsigned char>(*c);
        if (code < first || code > 127) continue;
        const uint8_t* glyph = font + 4 + (code - first) * (cell + 1);
        if (x >= left && x < left + glyph[0] && ((glyph[1 + x - left] >> (y - line.y)) & 1)) return true;
        left += glyph[0] + 1;
    }
    return false;
}

// The index at (x, y), the layer given for its row.
inline unsigned indexAt(const uc_TileLayer& layer, const uc_Sprite* sprites, const uc_TextLine* text, int x,
                        int y) {
    for (int i = up_nivra::up_mode::textLineSlots - 1; i >= 0; --i) {
        if (textPixel(text[i], x, y)) return text[i].colour;
    }
    for (int slot = up_nivra::up_mode::spriteSlots - 1; slot >= 0; --slot) {
        if (sprites[slot].flags & uc_Sprite::behindTiles) continue;
        if (auto v = spriteIndex(sprites[slot], x, y)) return *v;
    }
    if (unsigned t = tileIndex(layer, x, y)) return t;
    for (int slot = up_nivra::up_mode::spriteSlots - 1; slot >= 0; --slot) {
        if (!(sprites[slot].flags & uc_Sprite::behindTiles)) continue;
        if (auto v = spriteIndex(sprites[slot], x, y)) return *v;
    }
    return 0;
}

} // namespace tile_rules
