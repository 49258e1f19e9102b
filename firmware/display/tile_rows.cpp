// The row composer: the tile layer a tile at a time onto whole words of the
// buffer, then the sprites and the text lines over it.
#include "display/tile_rows.hpp"

#include "display/font.hpp"
#include "display/image_pixels.hpp"
#include "display/ram_code.hpp"
#include "display/sprite_row.hpp"
#include "display/tic80_font.hpp"
#include "display/tile_copy.hpp"

RAM_CODE_SECTION("tile_rows");

namespace up_nivra::up_mode {

using up_image::uc_Image;
using up_image::uc_TileMap;

namespace {

bool drawable(const uc_Sprite& s) {
    const uc_Image* image = s.image;
    if (image == nullptr || (s.flags & uc_Sprite::visible) == 0) return false;
    if (!up_image::indexed(*image) || image->width == 0 || image->height == 0) return false;
    if (image->width > spriteSizeLimit || image->height > spriteSizeLimit || s.frame >= image->frames)
        return false;
    return s.x < viewWidth && s.x + image->width > 0 && s.y < viewHeight && s.y + image->height > 0;
}

// n mod m in 0 ... m - 1, for any sign of n; no division for n within one
// wrap of the range.
long wrapped(long n, long m) {
    if (n >= m) n -= m;
    if (n < 0) n += m;
    if (static_cast<unsigned long>(n) < static_cast<unsigned long>(m)) return n;
    const long r = n % m;
    return r < 0 ? r + m : r;
}

long clamped(long n, long limit) { return n < 0 ? 0 : (n > limit ? limit : n); }

bool usableTiles(const uc_TileLayer& layer) {
    const uc_Image* set = layer.tileSet;
    const uc_TileMap* map = layer.map;
    return set != nullptr && map != nullptr && map->width > 0 && map->height > 0 && set->width == tileSize &&
           set->height == tileSize && up_image::indexed(*set);
}

// The tiles of the row into buffer, tile k of the view at 8 k, worked out
// from the layer; returns the view's first pixel's place in the buffer.
[[gnu::noinline]] long composeTilesAnew(const uc_TileLayer& layer, uc_SpriteList& list, long y,
                                        uint8_t* buffer) {
    uint32_t* words = reinterpret_cast<uint32_t*>(buffer);
    uc_TileRowCache& cache = list.tileRow;
    uc_SpriteList::CachedRow& last = list.lastCachedRow;
    if (!usableTiles(layer)) {
        for (long i = 0; i < rowBufferBytes / 4; ++i) words[i] = 0;
        return 0;
    }
    const uc_TileMap& map = *layer.map;
    const long mapWidth = map.width * tileSize;
    const long mapHeight = map.height * tileSize;
    long sx = layer.scrollX, sy = layer.scrollY;
    if (layer.wrap) {
        sx = wrapped(sx, mapWidth);
        sy = wrapped(sy + y, mapHeight);
    } else {
        sx = clamped(sx, mapWidth > viewWidth ? mapWidth - viewWidth : 0);
        sy = clamped(sy, mapHeight > viewHeight ? mapHeight - viewHeight : 0) + y;
    }
    if (sy >= mapHeight) {
        for (long i = 0; i < rowBufferBytes / 4; ++i) words[i] = 0;
        return sx % tileSize;
    }
    const uint16_t* mapRow = map.tiles + (sy / tileSize) * map.width;
    long column = sx / tileSize;
    if (cachedTiles(*layer.tileSet)) {
        copyCachedTiles(cache, map, *layer.tileSet, mapRow, column, layer.wrap, sy % tileSize, words);
        last = {layer.scrollX, layer.scrollY, static_cast<int16_t>(y), static_cast<uint8_t>(sy % tileSize),
                static_cast<uint8_t>(sx % tileSize)};
        return sx % tileSize;
    }
    uint32_t* out = words;
    for (long left = viewTiles; left > 0;) {
        if (column == map.width && !layer.wrap) {
            for (; left > 0; --left, out += 2) out[0] = out[1] = 0;
            break;
        }
        if (column == map.width) column = 0;
        const long count = map.width - column < left ? map.width - column : left;
        copyTiles(uc_TileRun{mapRow + column, count, layer.tileSet, sy % tileSize}, out);
        out += 2 * count;
        left -= count;
        column += count;
    }
    return sx % tileSize;
}

// The same, from the cached tiles when the row is the next one of the same
// layer and scroll within the same tiles.
long composeTiles(const uc_TileLayer& layer, uc_SpriteList& list, long y, uint8_t* buffer, bool layerAsAbove) {
    const uc_TileRowCache& cache = list.tileRow;
    uc_SpriteList::CachedRow& last = list.lastCachedRow;
    if (y == last.y + 1 && last.tileRow < tileSize - 1 &&
        (layerAsAbove || (layer.scrollX == last.scrollX && layer.scrollY == last.scrollY &&
                          layer.map == cache.map && layer.tileSet == cache.tileSet && layer.wrap == cache.wrap))) {
        last.y = static_cast<int16_t>(y);
        copyRowOfCache(cache.tiles, ++last.tileRow, reinterpret_cast<uint32_t*>(buffer));
        return last.phase;
    }
    return composeTilesAnew(layer, list, y, buffer);
}

// Row y of the entry's sprite over out[0 ... 219]; behind the tiles it draws
// only where out holds 0.
void composeSprite(const uc_Sprite& s, long y, bool behind, uint8_t* out) {
    const uc_Image& image = *s.image;
    long row = y - s.y;
    if (s.flags & uc_Sprite::flipY) row = image.height - 1 - row;
    const uint8_t* pixels = image.pixels + s.frame * image.frameBytes() + row * image.rowBytes();
    const long first = s.x < 0 ? -s.x : 0;
    const long end = s.x + image.width > viewWidth ? viewWidth - s.x : image.width;
    const unsigned key = image.flags & uc_Image::hasTransparent ? image.transparent : 256u;
    drawSpriteRow(uc_SpriteRow{pixels, image.width, first, end - first, image.bitsPerPixel, key,
                               s.paletteOffset, (s.flags & uc_Sprite::flipX) != 0, behind},
                  out + s.x + first);
}

void composeText(const up_font::FontTable& font, const uc_TextLine& line, long y, uint8_t* out) {
    const long row = y - line.y;
    if (line.text == nullptr || static_cast<unsigned long>(row) >= font.height()) return;
    long x = line.x;
    for (const char* c = line.text; *c != '\0' && x < viewWidth; ++c) {
        const uint8_t* glyph = font.glyph(static_cast<uint8_t>(*c));
        if (glyph == nullptr) continue;
        for (long column = 0; column < glyph[0]; ++column) {
            if ((glyph[1 + column] >> row) & 1u && x + column >= 0 && x + column < viewWidth) {
                out[x + column] = line.colour;
            }
        }
        x += glyph[0] + 1;
    }
}

} // namespace

namespace {

// Row y of the copy entries among entries[*first] ... entries[*(end - 1)].
RAM_CODE("tile_rows")
void copyRows(const uc_SpriteList::Entry* entries, const uint8_t* first, const uint8_t* end, long y,
              uint8_t* out) {
    for (const uint8_t* member = first; member != end; ++member) {
        const uc_SpriteList::Entry& e = entries[*member];
        const unsigned long row = static_cast<unsigned long>(y - e.top);
        if (row >= e.height) continue;
        const uint8_t* source = e.source + static_cast<long>(row) * e.stride;
        if (e.slotKind >> 6 == uc_SpriteList::copy) {
            copyNonZero(source, out + e.left, e.count);
        } else {
            copyNonZeroMirrored(source, out + e.left, e.count);
        }
    }
}

void addEntry(const uc_Sprite& s, long slot, uc_SpriteList& list) {
    const uc_Image& image = *s.image;
    const long n = list.entries;
    const long first = s.x < 0 ? -s.x : 0;
    const long end = s.x + image.width > viewWidth ? viewWidth - s.x : image.width;
    const bool mirrored = (s.flags & uc_Sprite::flipX) != 0;
    const long rowBytes = static_cast<long>(image.rowBytes());
    const uint8_t* frame = image.pixels + s.frame * image.frameBytes();
    const bool flipped = (s.flags & uc_Sprite::flipY) != 0;
    const bool keyedOtherThanZero = (image.flags & uc_Image::hasTransparent) && image.transparent != 0;
    const bool plain = image.bitsPerPixel == 8 && s.paletteOffset == 0 &&
                       !(s.flags & uc_Sprite::behindTiles) && !keyedOtherThanZero;
    const uint8_t* top = flipped ? frame + (image.height - 1) * rowBytes : frame;
    const uc_SpriteList::Kind kind =
        plain ? (mirrored ? uc_SpriteList::mirroredCopy : uc_SpriteList::copy) : uc_SpriteList::general;
    list.entry[n] = {top + (mirrored ? image.width - end : first),
                     static_cast<int16_t>(s.x + first),
                     s.y,
                     static_cast<uint8_t>(image.height),
                     static_cast<uint8_t>(end - first),
                     static_cast<int8_t>(flipped ? -rowBytes : rowBytes),
                     static_cast<uint8_t>(slot | kind << 6)};
    list.entries = static_cast<uint8_t>(n + 1);
}

// Row y of the band's entries among first ... end - 1 of which some are of the
// general kind.
[[gnu::noinline]] void composeMixedBand(const uc_Sprite* sprites, const uc_SpriteList& list,
                                        const uint8_t* first, const uint8_t* end, long y, uint8_t* out) {
    for (const uint8_t* member = first; member != end; ++member) {
        const uc_SpriteList::Entry& e = list.entry[*member];
        const long row = y - e.top;
        if (static_cast<unsigned long>(row) >= e.height) continue;
        if (e.kind() == uc_SpriteList::general) {
            composeSprite(sprites[e.slot()], y, *member < list.behindCount, out);
        } else {
            copyRows(list.entry, member, member + 1, y, out);
        }
    }
}

[[gnu::noinline]] void composeTextLines(const uc_SpriteList& list, const uc_TextLine* text, long y,
                                        uint8_t* out) {
    const up_font::FontTable font(up_font::uc_TIC80::font());
    for (long i = 0; i < list.textLines; ++i) composeText(font, text[list.textSlot[i]], y, out);
}

} // namespace

void gatherSprites(const uc_Sprite* sprites, const uc_TextLine* text, uc_SpriteList& list) {
    list.entries = 0;
    for (long slot = spriteSlots - 1; slot >= 0; --slot) {
        const uc_Sprite& s = sprites[slot];
        if ((s.flags & uc_Sprite::behindTiles) && drawable(s)) addEntry(s, slot, list);
    }
    list.behindCount = list.entries;
    for (long slot = 0; slot < spriteSlots; ++slot) {
        const uc_Sprite& s = sprites[slot];
        if (!(s.flags & uc_Sprite::behindTiles) && drawable(s)) addEntry(s, slot, list);
    }
    long m = 0;
    list.generalBands = 0;
    for (long band = 0; band < uc_SpriteList::bands; ++band) {
        list.bandStart[band] = static_cast<uint16_t>(m);
        const long top = band * uc_SpriteList::bandRows, bottom = top + uc_SpriteList::bandRows;
        uint32_t rows = 0;
        for (long i = 0; i < list.entries; ++i) {
            const uc_SpriteList::Entry& e = list.entry[i];
            if (e.top >= bottom || e.top + e.height <= top) continue;
            list.members[m++] = static_cast<uint8_t>(i);
            if (e.kind() == uc_SpriteList::general) list.generalBands |= static_cast<uint8_t>(1u << band);
            const long from = e.top > top ? e.top - top : 0;
            const long to = e.top + e.height < bottom ? e.top + e.height - top : uc_SpriteList::bandRows;
            const uint32_t below = to == uc_SpriteList::bandRows ? ~0u : (1u << to) - 1;
            rows |= below & (~0u << from);
        }
        list.spriteRows[band] = rows;
    }
    list.bandStart[uc_SpriteList::bands] = static_cast<uint16_t>(m);
    list.tileRow.first = nullptr;
    list.lastCachedRow.y = viewHeight;
    list.textLines = 0;
    for (long i = 0; i < textLineSlots; ++i) {
        if (text[i].text != nullptr) list.textSlot[list.textLines++] = static_cast<uint8_t>(i);
    }
}

const uint8_t* composeRow(const uc_TileLayer& layer, const uc_Sprite* sprites, uc_SpriteList& list,
                          const uc_TextLine* text, long y, uint8_t* buffer, bool layerAsAbove) {
    uint8_t* out = buffer + composeTiles(layer, list, y, buffer, layerAsAbove);
    const long band = y / uc_SpriteList::bandRows;
    if ((list.spriteRows[band] >> (y % uc_SpriteList::bandRows)) & 1u) {
        const uint8_t* const first = list.members + list.bandStart[band];
        const uint8_t* const end = list.members + list.bandStart[band + 1];
        if (list.generalBands & (1u << band)) {
            composeMixedBand(sprites, list, first, end, y, out);
        } else {
            copyRows(list.entry, first, end, y, out);
        }
    }
    if (list.textLines != 0) composeTextLines(list, text, y, out);
    return out;
}

} // namespace up_nivra::up_mode
