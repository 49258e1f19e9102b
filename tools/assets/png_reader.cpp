/*
 * Checks a file's signature with stdio, lets libpng read the header, then takes one of two paths
 * by colour type: a palette file keeps its indices and palette beside the pixels, other types are
 * converted to RGBA. Failures inside libpng are thrown from the error callback as AssetError, so
 * the read structures and the FILE are released by destructors during unwinding. In both paths the
 * transformations come first, then png_read_update_info, then the rows, because the update settles
 * the row layout that the row pointers rely on.
 */
#include "png_reader.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "asset_error.hpp"

namespace assets {
namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// libpng requires that an error handler does not return. Throwing leaves the libpng call in place
// of its default longjmp, so C++ destructors run.
[[noreturn]] void onPngError(png_structp, png_const_charp message) {
    throw AssetError(std::string("damaged PNG: ") + message);
}

// Warnings are dropped; with a null handler libpng would print them to stderr.
void onPngWarning(png_structp, png_const_charp) {}

class PngReadStruct {
public:
    PngReadStruct() {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
        if (png_) info_ = png_create_info_struct(png_);
        if (!png_ || !info_) throw AssetError("out of memory reading the PNG");
    }
    ~PngReadStruct() { png_destroy_read_struct(&png_, &info_, nullptr); }
    // A copy would destroy the same libpng structures a second time.
    PngReadStruct(const PngReadStruct&) = delete;
    PngReadStruct& operator=(const PngReadStruct&) = delete;

    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// The palette and its tRNS alphas, with the indices of every pixel unpacked
// to a byte each.
void readIndexed(PngReadStruct& reader, PngPicture& picture) {
    png_structp png = reader.png();
    png_infop info = reader.info();
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
    for (int i = 0; i < count; ++i) {
        // A tRNS chunk may be shorter than the palette, and the entries past its end are opaque:
        // with 16 colours and 3 alphas, entries 3 to 15 get 255.
        uint8_t alpha = i < alphaCount ? alphas[i] : 255;
        picture.palette.push_back({colours[i].red, colours[i].green, colours[i].blue, alpha});
    }
    // Without packing, a 4-bit row would hold two pixels in each byte and not match rows that lie
    // width bytes apart.
    png_set_packing(png);
    png_read_update_info(png, info);
    picture.indices.resize(size_t(picture.width) * picture.height);
    std::vector<png_bytep> rows(picture.height);
    // The rows point into the indices, so that vector must not be resized before the image is
    // read.
    for (uint32_t y = 0; y < picture.height; ++y) rows[y] = &picture.indices[size_t(y) * picture.width];
    png_read_image(png, rows.data());
    picture.pixels.reserve(picture.indices.size());
    for (uint8_t index : picture.indices) {
        // The bit depth allows indices that the palette lacks: a 4-bit pixel can say 15 where the
        // palette has 10 entries.
        if (index >= picture.palette.size())
            throw AssetError("damaged PNG: palette index " + std::to_string(index) + " past the palette's " +
                             std::to_string(picture.palette.size()) + " entries");
        picture.pixels.push_back(picture.palette[index]);
    }
    picture.indexed = true;
}

void readTrueColour(PngReadStruct& reader, PngPicture& picture) {
    png_structp png = reader.png();
    png_infop info = reader.info();
    // Together these four calls bring grey, RGB, 16-bit and tRNS files to four bytes a pixel. A
    // file without transparency gets 0xFF as its alpha, placed after the colour to match the order
    // of Rgba.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    picture.pixels.resize(size_t(picture.width) * picture.height);
    std::vector<png_bytep> rows(picture.height);
    for (uint32_t y = 0; y < picture.height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(&picture.pixels[size_t(y) * picture.width]);
    png_read_image(png, rows.data());
}

} // namespace

PngPicture readPng(const std::string& path) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw AssetError(std::string("cannot read: ") + std::strerror(errno));
    png_byte signature[8];
    size_t got = std::fread(signature, 1, sizeof signature, file.get());
    if (got == 0) throw AssetError("empty file");
    if (got < sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0)
        throw AssetError("not a PNG file");

    // Declared after the file, so it is destroyed before the file is closed.
    PngReadStruct reader;
    png_init_io(reader.png(), file.get());
    // The signature has already been consumed from the stream, so libpng must be told not to look
    // for it again.
    png_set_sig_bytes(reader.png(), sizeof signature);
    png_read_info(reader.png(), reader.info());
    PngPicture picture;
    picture.width = png_get_image_width(reader.png(), reader.info());
    picture.height = png_get_image_height(reader.png(), reader.info());
    // This has to come before the png_read_update_info in either reader; png_read_image then makes
    // the interlace passes itself.
    if (png_get_interlace_type(reader.png(), reader.info()) != PNG_INTERLACE_NONE)
        png_set_interlace_handling(reader.png());
    if (png_get_color_type(reader.png(), reader.info()) == PNG_COLOR_TYPE_PALETTE)
        readIndexed(reader, picture);
    else
        readTrueColour(reader, picture);
    // Reading on to the end chunk lets a file cut off after its pixels be reported as damaged.
    png_read_end(reader.png(), nullptr);
    return picture;
}

} // namespace assets
