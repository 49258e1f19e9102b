#pragma once
// The row composer of the tile-and-sprite screen: one panel row of palette
// indices, built in RAM from a tile layer, sprites and text lines. Plain data
// in, plain data out; the screen mode (display/tiles.hpp) owns the data and
// streams the rows.
//
// What a row shows, from the back to the front:
//   1. the backdrop, palette index 0;
//   2. the sprites behind the tiles, a higher slot over a lower one;
//   3. the tile layer: a pixel of index 0 lets what lies behind show;
//   4. the sprites in front of the tiles, a higher slot over a lower one;
//   5. the text lines, a later line over an earlier one.
// A sprite pixel is not drawn when it is its image's transparent index or when
// its index, the palette offset added, comes to 0.
#include <cstdint>

#include "display/image.hpp"
#include "display/tile_copy.hpp"

namespace up_nivra::up_mode {

inline constexpr long spriteSlots = 64;
inline constexpr long spriteSizeLimit = 64; // wider or taller images are not drawn
inline constexpr long textLineSlots = 8;

// One sprite: a frame of an indexed image or sheet (1, 2, 4 or 8 bits, at
// most 64 x 64) at a screen position, untouched by the layer's scroll.
struct uc_Sprite {
    const up_image::uc_Image* image; // null: the slot draws nothing
    int16_t x;                       // the frame's top-left pixel; may lie off the screen
    int16_t y;
    uint16_t frame;        // frames past the sheet's last draw nothing
    uint8_t paletteOffset; // added to every index, modulo 256
    uint8_t flags;

    static constexpr uint8_t visible = 1;
    static constexpr uint8_t flipX = 2;       // mirrored left to right
    static constexpr uint8_t flipY = 4;       // mirrored top to bottom
    static constexpr uint8_t behindTiles = 8; // shows only where the tiles are index 0
};

// One line of text in the built-in font over everything else: its glyphs'
// set pixels in one palette index, the cell's top-left at (x, y).
struct uc_TextLine {
    const char* text; // null: the slot draws nothing
    int16_t x;
    int16_t y;
    uint8_t colour; // a palette index
};

// The tile layer: 8 x 8 tiles of an indexed tile set (its frames) placed by a
// map, seen through a view whose top-left is the map pixel (scrollX, scrollY).
// Wrapping, the view wraps round the map's edges both ways. Clamped, the
// scroll is held within 0 ... map size - screen size, and where the map is
// smaller than the screen the backdrop shows beyond it.
struct uc_TileLayer {
    const up_image::uc_Image* tileSet; // null: no tiles
    const up_image::uc_TileMap* map;   // in flash or RAM; null: no tiles
    int32_t scrollX;
    int32_t scrollY;
    bool wrap;
};

// What a frame draws, gathered once at its start: its sprites in drawing order
// and for each band of 32 rows those that reach into it, the text lines that
// show something, and the tiles of the map row the rows read.
struct uc_SpriteList {
    // How an entry's rows are drawn: 8-bit pixels with no palette offset, in
    // front of the tiles, 0 the only index skipped, left to right or mirrored;
    // or any other way, from its slot.
    enum Kind : uint8_t { copy, mirroredCopy, general };
    static constexpr long bandRows = 32;
    static constexpr long bands = (viewHeight + bandRows - 1) / bandRows;
    // A sprite of the largest size reaches into this many bands at most.
    static constexpr long bandsPerSprite = (spriteSizeLimit + bandRows - 2) / bandRows + 1;

    // For the copies: the first pixel read of the row drawn at `top`, the
    // step to the next row's, the screen column and count of the pixels drawn.
    struct Entry {
        const uint8_t* source;
        int16_t left;
        int16_t top;
        uint8_t height;
        uint8_t count;
        int8_t stride;    // an image row is at most 64 bytes
        uint8_t slotKind; // the slot in bits 0 ... 5, the Kind above them

        constexpr long slot() const { return slotKind & 63; }
        constexpr Kind kind() const { return static_cast<Kind>(slotKind >> 6); }
    };
    static_assert(spriteSlots <= 64 && (sizeof(void*) != 4 || sizeof(Entry) == 12));
    Entry entry[spriteSlots];
    uint8_t behindCount; // entries 0 ... behindCount - 1 lie behind the tiles
    uint8_t entries;
    // Band b's entries are members[bandStart[b]] ... members[bandStart[b + 1] - 1].
    uint16_t bandStart[bands + 1];
    uint8_t members[spriteSlots * bandsPerSprite];
    uint8_t generalBands; // bit b: band b has an entry of the general kind
    // Bit r of band b's word: row 32 b + r has a part of one of its entries.
    uint32_t spriteRows[bands];
    // The tiles of the map row the last row read; emptied at the frame's start.
    uc_TileRowCache tileRow;
    // The last row drawn from tileRow: the next one, of the same layer and
    // scroll and within the same tiles, is only their copy.
    struct CachedRow {
        int32_t scrollX; // the layer's scroll as it was drawn at
        int32_t scrollY;
        int16_t y;       // the screen row; viewHeight: none yet
        uint8_t tileRow; // its row within the tiles, 0 ... 7
        uint8_t phase;   // the view's first pixel's place in the buffer
    } lastCachedRow;
    // The text lines that show something, in their order.
    uint8_t textLines;
    uint8_t textSlot[textLineSlots];
};

// The row buffer: the view's tiles on whole words, the row's 220 indices
// starting up to 7 entries into it.
inline constexpr long rowBufferBytes = viewTiles * tileSize;

// Gathers the sprites that can show (visible, with an image no larger than the
// limit, a frame the sheet has and some part on the screen) and the text lines.
void gatherSprites(const uc_Sprite* sprites, const uc_TextLine* text, uc_SpriteList& list);

// Composes screen row y into buffer (aligned to 4 bytes, rowBufferBytes
// long) and returns where its 220 indices start. layerAsAbove: the layer is
// as it was when row y - 1 was composed, which saves comparing it.
const uint8_t* composeRow(const uc_TileLayer& layer, const uc_Sprite* sprites, uc_SpriteList& list,
                          const uc_TextLine* text, long y, uint8_t* buffer, bool layerAsAbove);

} // namespace up_nivra::up_mode
