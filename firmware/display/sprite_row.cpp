/*
 * Lays one clipped sprite row over the row buffer, leaving a byte as it was where the pixel is
 * transparent, its final index is 0, or a behind sprite meets a nonzero byte.
 */
#include "display/sprite_row.hpp"

#include "display/image_pixels.hpp"

namespace up_nivra::up_mode {

namespace {

// 8 bits a pixel: each read straight, forwards or, mirrored, backwards.
void drawSpriteRow8(const uc_SpriteRow& row, uint8_t* out) {
    const long step = row.mirrored ? -1 : 1;
    // Mirrored, a width of 16 and first 3 start at column 12 and walk down.
    const uint8_t* pixel = row.pixels + (row.mirrored ? row.width - 1 - row.first : row.first);
    for (uint8_t* const end = out + row.count; out != end; ++out, pixel += step) {
        const unsigned v = *pixel;
        // Compared before the offset is added; a key of 256 matches no byte.
        if (v == row.key) continue;
        const uint8_t index = static_cast<uint8_t>(v + row.offset);
        if (index == 0 || (row.behind && *out != 0)) continue;
        *out = index;
    }
}

} // namespace

// Any offset and priority; 1, 2 or 4 bits pixel by pixel.
void drawSpriteRow(const uc_SpriteRow& row, uint8_t* out) {
    if (row.bits == 8) return drawSpriteRow8(row, out);
    for (long i = 0; i < row.count; ++i) {
        const long column = row.first + i;
        const unsigned v =
            up_image::indexAt(row.pixels, row.bits, row.mirrored ? row.width - 1 - column : column);
        if (v == row.key) continue;
        // The sum wraps at 256: index 15 with offset 250 gives 9.
        const uint8_t index = static_cast<uint8_t>(v + row.offset);
        if (index == 0 || (row.behind && out[i] != 0)) continue;
        out[i] = index;
    }
}

} // namespace up_nivra::up_mode
