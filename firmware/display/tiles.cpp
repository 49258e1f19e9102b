/*
 * Holds the state of a tile-and-sprite screen and draws it one frame at a time. The setters only
 * store the layer, palette, text lines and row hook, which take effect through drawFrame. That
 * gathers sprites and text once into spriteList, then takes each row through the hook, composeRow
 * and streamIndices, which looks the indices up in busPalette.
 */
#include "display/tiles.hpp"

#include "display/lcd_bus.hpp"
#include "display/tile_stream.hpp"
#include "runtime/string.hpp"
#include "runtime/type_ids.hpp"

namespace type_id = up_core::up_lang::type_id;

namespace up_nivra::up_mode {

using namespace up_hardware;

static_assert(viewWidth == LCDWIDTH && viewHeight == LCDHEIGHT);

uc_Tiles::uc_Tiles()
    : layer{nullptr, nullptr, 0, 0, true},
      rowHook(nullptr), sprites{}, text{}, textStrings{}, busPalette{}, spriteList{}, row{} {}

long uc_Tiles::__sizeof__() { return sizeof(uc_Tiles); }

bool uc_Tiles::__instanceof__(unsigned long id) {
    return id == type_id::Tiles || uc_Direct::__instanceof__(id);
}

void uc_Tiles::__mark__(int mode) {
    if (!markSelf(mode)) return;
    // text keeps only pointers to the characters, so the string objects have to be kept alive
    // through textStrings.
    for (uc_String* s : textStrings) shade(s);
}

void uc_Tiles::setTiles(const up_image::uc_Image* tileSet, const up_image::uc_TileMap* map) {
    layer.tileSet = tileSet;
    layer.map = map;
}

void uc_Tiles::setScroll(long x, long y) {
    layer.scrollX = x;
    layer.scrollY = y;
}

void uc_Tiles::setWrap(bool wraps) { layer.wrap = wraps; }

void uc_Tiles::setColour(long index, long colour) {
    // As unsigned, a negative index becomes huge, so one comparison rejects both ends. The mask
    // keeps anything above the 16 colour bits out of the rest of the bus word.
    if (static_cast<unsigned long>(index) < 256) busPalette[index] = (colour & 0xFFFF) << LCD_BUS_SHIFT;
}

long uc_Tiles::colour(long index) {
    return static_cast<unsigned long>(index) < 256 ? busPalette[index] >> LCD_BUS_SHIFT : 0;
}

void uc_Tiles::loadPalette(const up_image::uc_Image& image, long first) {
    if (image.palette == nullptr) return;
    // setColour drops what falls outside the table: 16 entries from first = 250 fill 250 to 255
    // and lose the last ten.
    for (long i = 0; i < image.paletteSize; ++i) setColour(first + i, image.palette[i]);
}

uc_Sprite* uc_Tiles::sprite(long slot) {
    return static_cast<unsigned long>(slot) < spriteSlots ? &sprites[slot] : nullptr;
}

void uc_Tiles::setText(long slot, uc_String* s, long x, long y, long colour) {
    if (static_cast<unsigned long>(slot) >= textLineSlots) return;
    textStrings[slot] = s;
    // The colour keeps its low 8 bits, so 256 becomes entry 0.
    text[slot] = {s != nullptr ? s->data : nullptr, static_cast<int16_t>(x), static_cast<int16_t>(y),
                  static_cast<uint8_t>(colour)};
}

void uc_Tiles::setRowHook(uc_RowHook hook) { rowHook = hook; }

void uc_Tiles::drawFrame() {
    gatherSprites(sprites, text, spriteList);
    for (long y = 0; y < LCDHEIGHT; ++y) {
        if (rowHook != nullptr) rowHook(*this, y);
        const uint8_t* indices = composeRow(layer, sprites, spriteList, text, y, row, rowHook == nullptr);
        // The GRAM address runs on from a row's end to the next row's start;
        // a row hook may draw on the panel, so with one each row sets it anew.
        if (y == 0 || rowHook != nullptr) {
            lcdSetAddress(0, y);
            lcdBeginPixels();
        }
        streamIndices(indices, busPalette);
    }
    lcdParkAddress();
    flush();
}

} // namespace up_nivra::up_mode
