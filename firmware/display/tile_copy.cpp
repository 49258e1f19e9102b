#include "display/tile_copy.hpp"

#include "display/image_pixels.hpp"

namespace up_nivra::up_mode {

using up_image::uc_TileMap;

namespace {

// The row's 8 source bytes' start, or null for 8 zeros; the flips in `entry`.
const uint8_t* tileRow(const uc_TileCopy& copy, uint16_t entry) {
    const unsigned tile = entry & uc_TileMap::tileMask;
    if (tile == uc_TileMap::empty || tile >= copy.frames) return nullptr;
    const unsigned row = entry & uc_TileMap::flipY ? 7u - copy.row : copy.row;
    return copy.pixels + (tile * 8u + row) * copy.bits;
}

void store(uint32_t* out, const uint8_t* indices) {
    // Byte by byte: the buffer's words hold the indices in memory order.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
    for (int i = 0; i < 8; ++i) bytes[i] = indices[i];
}

template <unsigned Bits>
void copyTile(const uc_TileCopy& copy, uint16_t entry, uint32_t* out) {
    const uint8_t* source = tileRow(copy, entry);
    if (source == nullptr) {
        out[0] = out[1] = 0;
        return;
    }
    uint8_t indices[8];
    const bool mirrored = (entry & uc_TileMap::flipX) != 0;
    for (long x = 0; x < 8; ++x) {
        indices[mirrored ? 7 - x : x] = static_cast<uint8_t>(up_image::indexAt(source, Bits, x));
    }
    store(out, indices);
}

} // namespace

uc_TileCopy tileCopy(const up_image::uc_Image& tileSet, long row) {
    uc_TileCopy copy{nullptr, tileSet.pixels, tileSet.frames, static_cast<uint8_t>(row), tileSet.bitsPerPixel};
    switch (tileSet.bitsPerPixel) {
    case 1: copy.tile = copyTile<1>; break;
    case 2: copy.tile = copyTile<2>; break;
    case 4: copy.tile = copyTile<4>; break;
    default: copy.tile = copyTile<8>; break;
    }
    return copy;
}

} // namespace up_nivra::up_mode
