#include "display/sprite_row.hpp"

#include "display/image_pixels.hpp"

namespace up_nivra::up_mode {

// Any depth, offset and priority, pixel by pixel.
void drawSpriteRow(const uc_SpriteRow& row, uint8_t* out) {
    for (long i = 0; i < row.count; ++i) {
        const long column = row.first + i;
        const unsigned v =
            up_image::indexAt(row.pixels, row.bits, row.mirrored ? row.width - 1 - column : column);
        if (v == row.key) continue;
        const uint8_t index = static_cast<uint8_t>(v + row.offset);
        if (index == 0 || (row.behind && out[i] != 0)) continue;
        out[i] = index;
    }
}

} // namespace up_nivra::up_mode
