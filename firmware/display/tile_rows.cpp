// The row composer: the tile layer a tile at a time onto whole words of the
// buffer, then the sprites and the text lines over it.
#include "display/tile_rows.hpp"

#include "display/font.hpp"
#include "display/image_pixels.hpp"
#include "display/sprite_row.hpp"
#include "display/tic80_font.hpp"
#include "display/tile_sprites.hpp"

namespace up_nivra::up_mode {

using up_image::uc_Image;
using up_image::uc_TileMap;

namespace {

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
        cache.copy(cache.tiles, ++last.tileRow, reinterpret_cast<uint32_t*>(buffer));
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

// Whether the sprite can show (an image no larger than the limit, a frame
// the sheet has and some part on the screen), and if so its entry into e.
// All is read before e is stored, which the image might otherwise alias.
bool entryOf(const uc_Sprite& s, long slot, uc_SpriteList::Entry& e) {
    const uc_Image& image = *s.image;
    const long width = image.width, height = image.height, x = s.x, y = s.y;
    if (static_cast<unsigned long>(width - 1) >= spriteSizeLimit ||
        static_cast<unsigned long>(height - 1) >= spriteSizeLimit || !up_image::indexed(image) ||
        s.frame >= image.frames || x >= viewWidth || x + width <= 0 || y >= viewHeight || y + height <= 0)
        return false;
    const unsigned flags = s.flags, bits = image.bitsPerPixel;
    const long left = x < 0 ? 0 : x;
    const long right = x + width > viewWidth ? viewWidth : x + width;
    const long rowBytes = (width * static_cast<long>(bits) + 7) / 8;
    // The image row of the entry's first row, and the step to the next.
    long row = s.frame * height, stride = rowBytes;
    if (flags & uc_Sprite::flipY) {
        row += height - 1;
        stride = -rowBytes;
    }
    const long column = (flags & uc_Sprite::flipX) ? x + width - right : left - x;
    const bool keyedOtherThanZero = (image.flags & uc_Image::hasTransparent) && image.transparent != 0;
    const bool plain =
        bits == 8 && s.paletteOffset == 0 && !(flags & uc_Sprite::behindTiles) && !keyedOtherThanZero;
    const uc_SpriteList::Kind kind =
        plain ? ((flags & uc_Sprite::flipX) ? uc_SpriteList::mirroredCopy : uc_SpriteList::copy)
              : uc_SpriteList::general;
    e = {image.pixels + row * rowBytes + column,
         static_cast<int16_t>(left),
         static_cast<int16_t>(y),
         static_cast<uint8_t>(height),
         static_cast<uint8_t>(right - left),
         static_cast<int8_t>(stride),
         static_cast<uint8_t>(slot | kind << 6)};
    return true;
}

// The first band an entry reaches into, and the end of its rows on the screen.
long firstBand(const uc_SpriteList::Entry& e) { return e.top > 0 ? e.top / uc_SpriteList::bandRows : 0; }
long screenBottom(const uc_SpriteList::Entry& e) {
    return e.top + e.height < viewHeight ? e.top + e.height : viewHeight;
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

// A sprite slot that may show: it has an image and is visible.
bool shown(const uc_Sprite& s) { return s.image != nullptr && (s.flags & uc_Sprite::visible); }

} // namespace

void gatherSprites(const uc_Sprite* sprites, const uc_TextLine* text, uc_SpriteList& list) {
    constexpr long bandRows = uc_SpriteList::bandRows;
    long n = 0;
    for (long slot = spriteSlots - 1; slot >= 0; --slot) {
        const uc_Sprite& s = sprites[slot];
        if ((s.flags & uc_Sprite::behindTiles) && shown(s) && entryOf(s, slot, list.entry[n])) ++n;
    }
    list.behindCount = static_cast<uint8_t>(n);
    for (long slot = 0; slot < spriteSlots; ++slot) {
        const uc_Sprite& s = sprites[slot];
        if (!(s.flags & uc_Sprite::behindTiles) && shown(s) && entryOf(s, slot, list.entry[n])) ++n;
    }
    list.entries = static_cast<uint8_t>(n);
    // Each entry's rows marked and counted in the bands it reaches into, the
    // count of band b in bandStart[b + 1].
    list.generalBands = 0;
    for (long band = 0; band < uc_SpriteList::bands; ++band) {
        list.bandStart[band + 1] = 0;
        list.spriteRows[band] = 0;
    }
    for (long i = 0; i < list.entries; ++i) {
        const uc_SpriteList::Entry& e = list.entry[i];
        const long bottom = screenBottom(e);
        for (long band = firstBand(e), from = e.top - band * bandRows; band * bandRows < bottom;
             ++band, from -= bandRows) {
            const long to = bottom - band * bandRows;
            const uint32_t below = to >= bandRows ? ~0u : (1u << to) - 1;
            list.spriteRows[band] |= from > 0 ? below & (~0u << from) : below;
            ++list.bandStart[band + 1];
            if (e.kind() == uc_SpriteList::general) list.generalBands |= static_cast<uint8_t>(1u << band);
        }
    }
    // Each count turned into its band's start, kept in bandStart[b + 1] while
    // the band's entries are put in in order, after which it is the next
    // band's start.
    list.bandStart[0] = 0;
    for (long band = 0, start = 0; band < uc_SpriteList::bands; ++band) {
        const long count = list.bandStart[band + 1];
        list.bandStart[band + 1] = static_cast<uint16_t>(start);
        start += count;
    }
    for (long i = 0; i < list.entries; ++i) {
        const uc_SpriteList::Entry& e = list.entry[i];
        const long bottom = screenBottom(e);
        for (long band = firstBand(e); band * bandRows < bottom; ++band) {
            list.members[list.bandStart[band + 1]++] = static_cast<uint8_t>(i);
        }
    }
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
    const unsigned long band = static_cast<unsigned long>(y) / uc_SpriteList::bandRows;
    if ((list.spriteRows[band] >> (static_cast<unsigned long>(y) % uc_SpriteList::bandRows)) & 1u) {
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
