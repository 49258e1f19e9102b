/*
 * Copies an image to the screen one setPixel at a time, reading each row as packed palette indices
 * or as 16-bit colours.
 */
#include "picture.hpp"

#include "display/image_pixels.hpp"

using up_nivra::up_image::uc_Image;

void drawPicture(up_nivra::up_mode::uc_Direct& screen, const uc_Image& image, long left, long top) {
    const bool transparent = image.flags & uc_Image::hasTransparent;
    for (long y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixels + y * image.rowBytes();
        for (long x = 0; x < image.width; ++x) {
            long colour;
            if (up_nivra::up_image::indexed(image)) {
                const unsigned index = up_nivra::up_image::indexAt(row, image.bitsPerPixel, x);
                // The key is matched against the index, not the colour, so another palette entry
                // of the same colour is still drawn.
                if (transparent && index == image.transparent) continue;
                colour = image.palette[index];
            } else {
                colour = reinterpret_cast<const uint16_t*>(row)[x];
                // Without a palette, the key is the 16-bit colour itself.
                if (transparent && colour == image.transparent) continue;
            }
            screen.setPixel(left + x, top + y, colour);
        }
    }
}
