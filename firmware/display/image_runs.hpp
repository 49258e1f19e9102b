#pragma once
// The pixels an image puts on the screen: frame `frame` of an image (display/
// image.hpp) with its top-left at (left, top), mirrored as asked, clipped to a
// screen of the given size. Transparent pixels and indices past the palette
// are left out. Pure logic: the Direct screen sends what it is handed.
#include <cstdint>

#include "display/image.hpp"
#include "display/image_pixels.hpp"

namespace up_nivra::up_image {

inline constexpr uint8_t mirrorX = 1; // left to right
inline constexpr uint8_t mirrorY = 2; // top to bottom

// Hands every drawn pixel to plot(x, y, colour, startsRun), row by row, left
// to right; startsRun is true for a pixel whose left neighbour was not drawn
// (or is off the screen), where a new run of pixels begins.
template <typename Plot>
void forEachImagePixel(const uc_Image& image, long left, long top, long frame, uint8_t mirror, long width,
                       long height, Plot plot) {
    const bool is16 = image.bitsPerPixel == 16;
    if (!(is16 || indexed(image)) || frame < 0 || frame >= image.frames) return;
    const long x0 = left < 0 ? 0 : left, x1 = left + image.width < width ? left + image.width : width;
    const long y0 = top < 0 ? 0 : top, y1 = top + image.height < height ? top + image.height : height;
    const bool keyed = (image.flags & uc_Image::hasTransparent) != 0;
    const uint8_t* const pixels = image.pixels + frame * image.frameBytes();
    for (long y = y0; y < y1; ++y) {
        const long sourceRow = mirror & mirrorY ? image.height - 1 - (y - top) : y - top;
        const uint8_t* row = pixels + sourceRow * image.rowBytes();
        bool inRun = false;
        for (long x = x0; x < x1; ++x) {
            const long column = mirror & mirrorX ? image.width - 1 - (x - left) : x - left;
            unsigned value;
            if (is16) {
                value = reinterpret_cast<const uint16_t*>(row)[column];
            } else {
                value = indexAt(row, image.bitsPerPixel, column);
            }
            const bool drawn = !(keyed && value == image.transparent) && (is16 || value < image.paletteSize);
            if (drawn) plot(x, y, is16 ? value : image.palette[value], !inRun);
            inRun = drawn;
        }
    }
}

} // namespace up_nivra::up_image
