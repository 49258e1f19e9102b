/*
 * Writes a Picture as an RGB PNG through libpng, one row at a time, widening each RGB565 colour to
 * three bytes.
 */
#include "picture.hpp"

#include <png.h>

#include <cstdio>
#include <memory>

namespace display_check {

namespace {

// RGB565 to 8 bits per channel by bit replication.
void expand(uint16_t c, png_byte* rgb) {
    // Copying the top bits into the low ones maps full scale to full scale: red 31 gives 248 | 7 =
    // 255, and green 63 gives 252 | 3 = 255.
    const unsigned r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
    rgb[0] = static_cast<png_byte>((r << 3) | (r >> 2));
    rgb[1] = static_cast<png_byte>((g << 2) | (g >> 4));
    rgb[2] = static_cast<png_byte>((b << 3) | (b >> 2));
}

} // namespace

bool Picture::savePng(const std::string& path) const {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp. The null test comes first, so
    // png_jmpbuf is not applied to a null png.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(kWidth * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            png_byte* rgb = &row[x * 3];
            // Black is a written colour with value 0, so it stays distinct from an unwritten
            // pixel.
            if (auto c = at(x, y)) {
                expand(*c, rgb);
            } else {
                rgb[0] = rgb[1] = rgb[2] = 40;
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace display_check
