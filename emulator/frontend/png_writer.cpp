/*
 * Encodes an RGB565 image through libpng one row at a time and returns file and libpng failures as
 * text. The error callback stores its message in a PngErrors that lives in writePng, then jumps
 * back to the setjmp there, where the PNG structures are freed.
 */
#include "frontend/png_writer.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace emu {

namespace {
// libpng reports through these instead of printing: the first error's text
// is kept (with the system's reason, when there is one) and the write is
// abandoned; warnings do not stop a write and are dropped.
struct PngErrors {
    std::string message;
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    // A set errno outranks libpng's own text, so a full disk reads as the system's reason;
    // writePng zeroes errno first so that no stale value wins.
    errors->message = errno ? std::strerror(errno) : message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}
} // namespace

std::string writePng(const std::string& path, const std::vector<uint16_t>& rgb565, unsigned width,
                     unsigned height) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return "cannot write " + path + ": " + std::strerror(errno);
    PngErrors errors;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "cannot write " + path + ": out of memory";
    }
    // Built before setjmp because longjmp runs no destructors: a buffer created after it could
    // leak on an error.
    std::vector<png_byte> row(width * 3);
    errno = 0;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "cannot write " + path + ": " + errors.message;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            Rgb888 c = expandRgb565(rgb565[y * width + x]);
            row[3 * x] = c.r;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.b;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose flushes what is still buffered, so a full disk may show only here; release() keeps
    // the deleter from closing the file twice.
    if (std::fclose(file.release()) != 0) return "cannot write " + path + ": " + std::strerror(errno);
    return {};
}

} // namespace emu
