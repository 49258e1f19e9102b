// The row composer: the tile layer a tile at a time onto whole words of the
// buffer, then the sprites and the text lines over it.
#include "display/tile_rows.hpp"

#include "display/font.hpp"
#include "display/image_pixels.hpp"
#include "display/tic80_font.hpp"
#include "display/tile_copy.hpp"

namespace up_nivra::up_mode {

using up_image::uc_Image;
using up_image::uc_TileMap;

namespace {

constexpr long screenWidth = 220;
constexpr long screenHeight = 176;

bool drawable(const uc_Sprite& s) {
    const uc_Image* image = s.image;
    if (image == nullptr || (s.flags & uc_Sprite::visible) == 0) return false;
    if (!up_image::indexed(*image) || image->width == 0 || image->height == 0) return false;
    if (image->width > spriteSizeLimit || image->height > spriteSizeLimit || s.frame >= image->frames) return false;
    return s.x < screenWidth && s.x + image->width > 0 && s.y < screenHeight && s.y + image->height > 0;
}

// n mod m in 0 ... m - 1, for any sign of n.
long wrapped(long n, long m) {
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

// The tiles of the row into buffer, tile k of the view at 8 k; returns the
// view's first pixel's place in the buffer.
long composeTiles(const uc_TileLayer& layer, long y, uint8_t* buffer) {
    uint32_t* words = reinterpret_cast<uint32_t*>(buffer);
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
        sx = clamped(sx, mapWidth > screenWidth ? mapWidth - screenWidth : 0);
        sy = clamped(sy, mapHeight > screenHeight ? mapHeight - screenHeight : 0) + y;
    }
    // The view's last pixel lies at most at 7 + 219 in the buffer.
    constexpr long tilesPerRow = (tileSize - 1 + screenWidth - 1) / tileSize + 1;
    static_assert(tilesPerRow * tileSize <= rowBufferBytes);
    if (sy >= mapHeight) {
        for (long i = 0; i < rowBufferBytes / 4; ++i) words[i] = 0;
        return sx % tileSize;
    }
    const uint16_t* mapRow = map.tiles + (sy / tileSize) * map.width;
    const uc_TileCopy copy = tileCopy(*layer.tileSet, sy % tileSize);
    long column = sx / tileSize;
    for (long k = 0; k < tilesPerRow; ++k) {
        uint32_t* out = words + 2 * k;
        if (column >= map.width) {
            if (layer.wrap) {
                column = 0;
            } else {
                out[0] = out[1] = 0;
                continue;
            }
        }
        copy.tile(copy, mapRow[column], out);
        ++column;
    }
    return sx % tileSize;
}

// Row y of the entry's sprite over out[0 ... 219]; behind the tiles it draws
// only where out holds 0.
void composeSprite(const uc_Sprite& s, long y, bool behind, uint8_t* out) {
    const uc_Image& image = *s.image;
    long row = y - s.y;
    if (s.flags & uc_Sprite::flipY) row = image.height - 1 - row;
    const uint8_t* pixels = image.pixels + s.frame * image.frameBytes() + row * image.rowBytes();
    long first = s.x < 0 ? -s.x : 0;
    long end = s.x + image.width > screenWidth ? screenWidth - s.x : image.width;
    const bool mirrored = (s.flags & uc_Sprite::flipX) != 0;
    const bool keyed = (image.flags & uc_Image::hasTransparent) != 0;
    const unsigned bits = image.bitsPerPixel;
    for (long column = first; column < end; ++column) {
        const long source = mirrored ? image.width - 1 - column : column;
        const unsigned v = up_image::indexAt(pixels, bits, source);
        if (keyed && v == image.transparent) continue;
        const uint8_t index = static_cast<uint8_t>(v + s.paletteOffset);
        if (index == 0) continue;
        uint8_t& target = out[s.x + column];
        if (behind && target != 0) continue;
        target = index;
    }
}

void composeText(const uc_TextLine& line, long y, uint8_t* out) {
    const up_font::FontTable font(up_font::uc_TIC80::font());
    const long row = y - line.y;
    if (line.text == nullptr || row < 0 || row >= font.height()) return;
    long x = line.x;
    for (const char* c = line.text; *c != '\0' && x < screenWidth; ++c) {
        const uint8_t* glyph = font.glyph(static_cast<uint8_t>(*c));
        if (glyph == nullptr) continue;
        for (long column = 0; column < glyph[0]; ++column) {
            if ((glyph[1 + column] >> row) & 1u && x + column >= 0 && x + column < screenWidth) {
                out[x + column] = line.colour;
            }
        }
        x += glyph[0] + 1;
    }
}

} // namespace

void gatherSprites(const uc_Sprite* sprites, uc_SpriteList& list) {
    long n = 0;
    for (long slot = spriteSlots - 1; slot >= 0; --slot) {
        const uc_Sprite& s = sprites[slot];
        if ((s.flags & uc_Sprite::behindTiles) && drawable(s)) {
            list.entries[n++] = {s.y, static_cast<uint8_t>(s.image->height), static_cast<uint8_t>(slot)};
        }
    }
    list.behindCount = static_cast<uint8_t>(n);
    for (long slot = 0; slot < spriteSlots; ++slot) {
        const uc_Sprite& s = sprites[slot];
        if (!(s.flags & uc_Sprite::behindTiles) && drawable(s)) {
            list.entries[n++] = {s.y, static_cast<uint8_t>(s.image->height), static_cast<uint8_t>(slot)};
        }
    }
    list.count = static_cast<uint8_t>(n);
}

const uint8_t* composeRow(const uc_TileLayer& layer, const uc_Sprite* sprites, const uc_SpriteList& list,
                          const uc_TextLine* text, long y, uint8_t* buffer) {
    uint8_t* out = buffer + composeTiles(layer, y, buffer);
    for (long i = 0; i < list.count; ++i) {
        const uc_SpriteList::Entry& e = list.entries[i];
        if (static_cast<unsigned long>(y - e.top) < e.height) {
            composeSprite(sprites[e.slot], y, i < list.behindCount, out);
        }
    }
    for (long i = 0; i < textLineSlots; ++i) composeText(text[i], y, out);
    return out;
}

} // namespace up_nivra::up_mode
