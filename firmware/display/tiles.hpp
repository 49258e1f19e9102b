#pragma once
// The tile-and-sprite screen: a scrolling layer of 8 x 8 tiles, up to 64
// sprites and a few lines of text, drawn a whole frame at a time by drawFrame.
// Each panel row is composed in RAM as palette indices (display/tile_rows.hpp
// gives the order things are drawn in) and streamed through the screen's
// palette, so nothing flickers and nothing has to be erased.
//
// The shapes and text of uc_Direct still draw straight to the panel, over the
// last frame, until the next drawFrame covers them.
#include "display/direct.hpp"
#include "display/tile_rows.hpp"

namespace up_nivra::up_mode {

class uc_Tiles;

// Called before each row is composed, with y from 0 to 175: it may change the
// scroll, the wrapping and the palette for that row and the ones below (raster
// effects). The sprites and text lines are read once, at the frame's start.
using uc_RowHook = void (*)(uc_Tiles& screen, long y);

class uc_Tiles : public uc_Direct {
public:
    // No tiles, no sprites, no text, every palette entry black.
    uc_Tiles();

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;
    void __mark__(int mode) override;

    // The tile set (an indexed image of 8 x 8 frames) and the map it is
    // placed by, both plain data the screen only reads; null for no tiles. A
    // map in RAM must outlive its use: keep it in a static or a live object.
    virtual void setTiles(const up_image::uc_Image* tileSet, const up_image::uc_TileMap* map);
    // The map pixel at the view's top-left.
    virtual void setScroll(long x, long y);
    // Wrapping (the default) or clamped at the map's edges.
    virtual void setWrap(bool wraps);

    // Entry index of the 256-entry palette, RGB565. Entry 0 is the backdrop.
    virtual void setColour(long index, long colour);
    virtual long colour(long index);
    // An image's palette into the entries from first on (those past 255 are
    // dropped); a sprite of it then takes first as its palette offset.
    virtual void loadPalette(const up_image::uc_Image& image, long first);

    // Sprite slot 0 ... 63; a slot out of range gives null.
    virtual uc_Sprite* sprite(long slot);
    // Text line slot 0 ... 7 shows s (null: nothing) at (x, y) in palette
    // entry colour; the screen keeps s alive while it shows it.
    virtual void setText(long slot, uc_String* s, long x, long y, long colour);

    virtual void setRowHook(uc_RowHook hook);

    // Composes and streams rows 0 ... 175, then counts the frame (flush).
    virtual void drawFrame();

    uc_TileLayer layer;
    uc_RowHook rowHook;
    uc_Sprite sprites[spriteSlots];
    uc_TextLine text[textLineSlots];
    uc_String* textStrings[textLineSlots];
    // Entry i as it goes onto the bus: the RGB565 colour shifted to the bus pins.
    uint32_t busPalette[256];
    uc_SpriteList spriteList;
    alignas(4) uint8_t row[rowBufferBytes];
};

} // namespace up_nivra::up_mode
