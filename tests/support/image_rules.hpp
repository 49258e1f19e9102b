#pragma once
// An image on the Direct screen as its rules define it, written for the tests'
// expectations without the firmware's walk: the colour it puts at a screen
// pixel, or nothing where the pixel keeps what lay under it.
#include <cstdint>
#include <optional>

#include "display/image.hpp"
#include "tile_rules.hpp"

namespace image_rules {

using up_nivra::up_image::uc_Image;

struct Placement {
    long x, y, frame;
    bool mirrorX, mirrorY;
};

inline std::optional<uint16_t> colourAt(const uc_Image& im, const Placement& p, long sx, long sy) {
    if (sx < 0 || sy < 0 || sx >= 220 || sy >= 176) return std::nullopt;
    if (p.frame < 0 || p.frame >= im.frames) return std::nullopt;
    long u = sx - p.x, v = sy - p.y;
    if (u < 0 || v < 0 || u >= im.width || v >= im.height) return std::nullopt;
    if (p.mirrorX) u = im.width - 1 - u;
    if (p.mirrorY) v = im.height - 1 - v;
    unsigned value;
    if (im.bitsPerPixel == 16) {
        const uint8_t* frame = im.pixels + size_t(p.frame) * im.width * im.height * 2;
        const uint8_t* at = frame + (size_t(v) * im.width + u) * 2;
        value = unsigned(at[0]) | unsigned(at[1]) << 8; // halfwords, little-endian as on the target
    } else {
        value = tile_rules::pixel(im, unsigned(p.frame), unsigned(u), unsigned(v));
    }
    if ((im.flags & uc_Image::hasTransparent) && value == im.transparent) return std::nullopt;
    if (im.bitsPerPixel == 16) return uint16_t(value);
    if (value >= im.paletteSize) return std::nullopt;
    return im.palette[value];
}

} // namespace image_rules
