#include "display/sprite_row.hpp"

#include "display/image_pixels.hpp"
#include "display/ram_code.hpp"

RAM_CODE_SECTION("sprite_row");

namespace up_nivra::up_mode {

// Four pixels a pass, at immediate offsets from the two pointers.
RAM_CODE("sprite_row") void copyNonZero(const uint8_t* source, uint8_t* out, long count) {
    for (; count >= 4; count -= 4, source += 4, out += 4) {
        const uint8_t a = source[0], b = source[1], c = source[2], d = source[3];
        if (a) out[0] = a;
        if (b) out[1] = b;
        if (c) out[2] = c;
        if (d) out[3] = d;
    }
    for (; count > 0; --count, ++source, ++out) {
        if (*source) *out = *source;
    }
}

// Mirrored, the source walks up while the target walks down.
RAM_CODE("sprite_row") void copyNonZeroMirrored(const uint8_t* source, uint8_t* out, long count) {
    uint8_t* target = out + count;
    for (; count >= 4; count -= 4, source += 4) {
        target -= 4;
        const uint8_t a = source[0], b = source[1], c = source[2], d = source[3];
        if (a) target[3] = a;
        if (b) target[2] = b;
        if (c) target[1] = c;
        if (d) target[0] = d;
    }
    for (; count > 0; --count, ++source) {
        --target;
        if (*source) *target = *source;
    }
}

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
