/*
 * Turns a decoded picture into packed pixel bytes in two stages. First the whole picture becomes
 * one 16-bit value per pixel, a palette index or an RGB565 colour, by one of four routes: keeping
 * the file's indices, collecting the colours, reducing them, or storing colours directly. Then
 * convertImage walks the frames and packs those values at the depth that was settled on the way.
 * The packing does no range check of its own, so each route must deliver only values that fit the
 * depth. Input that cannot be represented is refused by throwing AssetError.
 */
#include "image_convert.hpp"

#include <libimagequant.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "asset_error.hpp"

namespace assets {
namespace {

// One deleter serves all three libimagequant handles, the overload being picked by pointer type;
// unique_ptr does not call it for a null handle, so a failed create needs no special care.
struct LiqRelease {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
    void operator()(liq_image* image) const { liq_image_destroy(image); }
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};

bool isTransparent(Rgba colour) { return colour.a < kOpaqueAlpha; }

// Palette indices (or colours at 16 bits) of the whole picture, row by row,
// before it is cut into frames.
struct Indexed {
    std::vector<uint16_t> values;
    std::vector<uint16_t> palette;
    // Decides whether transparent means anything: keepIndices may clear this flag and leave the
    // old index in transparent.
    bool hasTransparent = false;
    uint16_t transparent = 0;
};

// Takes a count, not a highest index: 2 colours give 1 bit, 3 give 2, 17 give 8, and 257 give 16,
// which stands for no palette at all.
int leastDepth(size_t colours) {
    for (int depth : {1, 2, 4, 8})
        if (colours <= (size_t(1) << depth)) return depth;
    return 16;
}

std::string tooManyColours(size_t colours, int depth, bool withTransparent) {
    return std::to_string(colours) + " colours" + (withTransparent ? " (the transparent one included)" : "") +
           ", more than " + std::to_string(depth) + " bits per pixel hold (" + std::to_string(1u << depth) +
           "); give a greater depth or ask for reduction";
}

// An indexed file keeps its own indices and palette, so that palette offsets
// and the transparent entry stay where the artist put them.
Indexed keepIndices(const PngPicture& picture, std::optional<int> depth) {
    Indexed out;
    // Only the first transparent entry is taken as the transparent index; a pixel that uses a
    // different transparent entry is refused in the loop below, as the format has room for one.
    for (size_t i = 0; i < picture.palette.size(); ++i)
        if (isTransparent(picture.palette[i])) {
            out.hasTransparent = true;
            out.transparent = uint16_t(i);
            break;
        }
    uint8_t highest = 0;
    for (size_t i = 0; i < picture.indices.size(); ++i) {
        uint8_t index = picture.indices[i];
        highest = std::max(highest, index);
        if (isTransparent(picture.palette[index]) && index != out.transparent)
            throw AssetError("more than one transparent palette entry is used (" +
                             std::to_string(out.transparent) + " and " + std::to_string(index) + ")");
    }
    // The depth follows from the highest index in use, not from the palette's length: 16 entries
    // of which pixels use none above 2 need 2 bits, and the palette is then cut to 4 entries.
    // Indices are not renumbered, so one pixel at index 200 forces 8 bits.
    int bits = depth.value_or(leastDepth(size_t(highest) + 1));
    if (highest >= (1u << bits))
        throw AssetError("palette index " + std::to_string(highest) + " is used, more than " +
                         std::to_string(bits) + " bits per pixel hold");
    size_t entries = std::min(picture.palette.size(), size_t(1) << bits);
    for (size_t i = 0; i < entries; ++i) out.palette.push_back(toRgb565(picture.palette[i]));
    // A transparent entry past the depth's reach is one that no pixel uses.
    if (out.transparent >= entries) out.hasTransparent = false;
    out.values.assign(picture.indices.begin(), picture.indices.end());
    return out;
}

// The colours in the order they first appear, the transparent one first.
Indexed collectColours(const PngPicture& picture) {
    Indexed out;
    out.hasTransparent = std::any_of(picture.pixels.begin(), picture.pixels.end(), isTransparent);
    // Index 0 is reserved before any opaque colour is numbered. It is not entered in indexOf, so
    // opaque black, also 0 in RGB565, still gets an entry of its own.
    if (out.hasTransparent) out.palette.push_back(0);
    std::map<uint16_t, uint16_t> indexOf;
    for (Rgba pixel : picture.pixels) {
        if (isTransparent(pixel)) {
            out.values.push_back(0);
            continue;
        }
        uint16_t colour = toRgb565(pixel);
        // The map is keyed by the RGB565 value, so pixels that differ only before rounding share
        // an entry. The index offered is the palette's size before the push, which is where a new
        // colour lands.
        auto [entry, added] = indexOf.emplace(colour, uint16_t(out.palette.size()));
        if (added) out.palette.push_back(colour);
        out.values.push_back(entry->second);
    }
    return out;
}

// The picture reduced to `colours` colours by libimagequant; transparent
// pixels take one entry of their own.
Indexed reduceColours(const PngPicture& picture, unsigned colours) {
    std::vector<Rgba> pixels = picture.pixels;
    // All transparent pixels are made the same and opaque ones fully opaque, so that partial alpha
    // and hidden colours under transparent pixels do not use up palette entries.
    for (Rgba& pixel : pixels)
        pixel = isTransparent(pixel) ? Rgba{0, 0, 0, 0} : Rgba{pixel.r, pixel.g, pixel.b, 255};
    std::unique_ptr<liq_attr, LiqRelease> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), int(colours)) != LIQ_OK)
        throw AssetError("cannot reduce the colours");
    // The image refers to the pixel buffer rather than copying it, so pixels must outlive it and
    // stay unmoved; being declared earlier, it is destroyed later.
    std::unique_ptr<liq_image, LiqRelease> image(
        liq_image_create_rgba(attr.get(), pixels.data(), int(picture.width), int(picture.height), 0));
    liq_result* raw = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK)
        throw AssetError("cannot reduce the colours to " + std::to_string(colours));
    // Takes ownership only after the call has succeeded, as raw is filled in by
    // liq_image_quantize.
    std::unique_ptr<liq_result, LiqRelease> result(raw);
    std::vector<uint8_t> indices(pixels.size());
    liq_write_remapped_image(result.get(), image.get(), indices.data(), indices.size());
    // Read after the remapping, which may still adjust the palette. The pointer belongs to result
    // and is valid only as long as that lives.
    const liq_palette* palette = liq_get_palette(result.get());

    Indexed out;
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& entry = palette->entries[i];
        Rgba colour{entry.r, entry.g, entry.b, entry.a};
        if (isTransparent(colour) && !out.hasTransparent) {
            out.hasTransparent = true;
            out.transparent = uint16_t(i);
        }
        out.palette.push_back(toRgb565(colour));
    }
    // Whether a pixel is transparent is decided by the prepared input, not by the index the
    // library chose for it.
    for (size_t i = 0; i < indices.size(); ++i)
        out.values.push_back(isTransparent(pixels[i]) ? out.transparent : indices[i]);
    return out;
}

// RGB565 pixels; transparent ones take a colour that no opaque pixel has.
Indexed directColours(const PngPicture& picture) {
    Indexed out;
    // One flag for each RGB565 value, set after rounding, because the key has to differ from the
    // stored colours and not just from the original ones.
    std::vector<bool> used(0x10000);
    for (Rgba pixel : picture.pixels)
        if (isTransparent(pixel))
            out.hasTransparent = true;
        else
            used[toRgb565(pixel)] = true;
    if (out.hasTransparent) {
        // If an opaque pixel already has 0xF81F, the next higher value is tried: 0xF820, then
        // 0xF821.
        uint32_t key = 0xF81F; // magenta, the usual key, unless the picture has it
        while (used[key & 0xFFFF]) ++key;
        out.transparent = uint16_t(key);
    }
    for (Rgba pixel : picture.pixels)
        out.values.push_back(isTransparent(pixel) ? out.transparent : toRgb565(pixel));
    return out;
}

// Chooses the route and reports the final depth through the reference. A requested depth of 16 is
// handled first, so an indexed file loses its palette there; asking for reduction also gives up
// the file's own indices, even if the colours turn out to fit.
Indexed index(const PngPicture& picture, const ImageOptions& options, int& depth) {
    if (options.depth == 16) {
        depth = 16;
        return directColours(picture);
    }
    if (picture.indexed && !options.reduceColours) {
        Indexed out = keepIndices(picture, options.depth);
        // Gives the same depth that keepIndices worked out for itself, because the palette it
        // returns is longer than the highest used index and no longer than that depth allows.
        depth = options.depth.value_or(leastDepth(out.palette.size()));
        return out;
    }
    Indexed out = collectColours(picture);
    if (!options.depth) {
        depth = leastDepth(out.palette.size());
        // More than 256 entries, the transparent one included, fit no palette. The picture is then
        // gone through again, since out holds indices and 16-bit pixels need colours.
        return depth == 16 ? directColours(picture) : out;
    }
    depth = *options.depth;
    // Reduction is a last resort: a picture that already fits keeps its exact RGB565 colours even
    // when reduction was asked for.
    if (out.palette.size() <= (size_t(1) << depth)) return out;
    if (!options.reduceColours)
        throw AssetError(tooManyColours(out.palette.size(), depth, out.hasTransparent));
    return reduceColours(picture, 1u << depth);
}

void checkFrame(const PngPicture& picture, uint32_t frameWidth, uint32_t frameHeight) {
    // Must come first: a frame side that was not given equals the picture's side, and a zero there
    // would make the remainders below divide by zero.
    if (picture.width == 0 || picture.height == 0) throw AssetError("the picture has no pixels");
    if (picture.width % frameWidth || picture.height % frameHeight)
        throw AssetError("size " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                         " is not a multiple of the frame's " + std::to_string(frameWidth) + " x " +
                         std::to_string(frameHeight));
    // The sides are stored in 16 bits, and the casts in convertImage would cut off a larger value
    // without notice.
    if (frameWidth > 0xFFFF || frameHeight > 0xFFFF)
        throw AssetError("a frame of more than 65535 pixels a side");
    uint32_t frames = (picture.width / frameWidth) * (picture.height / frameHeight);
    if (frames > 0xFFFF) throw AssetError(std::to_string(frames) + " frames, more than 65535");
}

} // namespace

// Scales each channel to its 5 or 6 bits, adding 127 before the division to round to the nearest
// step instead of down. Grey 128 gives 16, 32 and 16, packed as 0x8410. Alpha is ignored, so
// callers deal with transparency themselves.
uint16_t toRgb565(Rgba colour) {
    uint16_t r = uint16_t((colour.r * 31 + 127) / 255);
    uint16_t g = uint16_t((colour.g * 63 + 127) / 255);
    uint16_t b = uint16_t((colour.b * 31 + 127) / 255);
    return uint16_t(r << 11 | g << 5 | b);
}

ConvertedImage convertImage(const PngPicture& picture, const ImageOptions& options) {
    uint32_t frameWidth = options.frameWidth ? options.frameWidth : picture.width;
    uint32_t frameHeight = options.frameHeight ? options.frameHeight : picture.height;
    // Guards the divisions that follow and the narrowing casts of the frame's sides, so it has to
    // stay ahead of them.
    checkFrame(picture, frameWidth, frameHeight);
    int depth = 0;
    Indexed indexed = index(picture, options, depth);

    ConvertedImage image;
    image.width = uint16_t(frameWidth);
    image.height = uint16_t(frameHeight);
    image.frames = uint16_t((picture.width / frameWidth) * (picture.height / frameHeight));
    image.bitsPerPixel = uint8_t(depth);
    image.hasTransparent = indexed.hasTransparent;
    image.transparent = indexed.transparent;
    if (depth < 16) image.palette = indexed.palette;

    uint32_t columns = picture.width / frameWidth;
    for (uint32_t frame = 0; frame < image.frames; ++frame) {
        // Frames are numbered along each row of the sheet, then downwards. In a 32 x 16 sheet of 8
        // x 8 frames there are 4 columns, so frame 5 starts at left 8, top 8.
        uint32_t left = frame % columns * frameWidth;
        uint32_t top = frame / columns * frameHeight;
        for (uint32_t y = 0; y < frameHeight; ++y) {
            // The row pointer steps by the whole picture's width, not the frame's, because the
            // values are still laid out as the uncut picture.
            const uint16_t* row = &indexed.values[size_t(top + y) * picture.width + left];
            if (depth == 16) {
                for (uint32_t x = 0; x < frameWidth; ++x) {
                    // Low byte first: 0xF81F is stored as 0x1F, 0xF8.
                    image.pixels.push_back(uint8_t(row[x]));
                    image.pixels.push_back(uint8_t(row[x] >> 8));
                }
                continue;
            }
            uint32_t perByte = 8 / depth;
            for (uint32_t x = 0; x < frameWidth; x += perByte) {
                uint8_t byte = 0;
                for (uint32_t k = 0; k < perByte; ++k) {
                    // Past the frame's right edge the byte is filled with 0, so every row starts
                    // on a byte of its own. A row of 5 pixels at 2 bits takes 2 bytes, the second
                    // holding one pixel and 6 filler bits.
                    uint8_t value = x + k < frameWidth ? uint8_t(row[x + k]) : 0;
                    // The first pixel takes the highest bits: at 2 bits the shifts are 6, 4, 2 and
                    // 0, so the values 1, 2, 3, 0 make 0x6C. A value wider than the depth would
                    // spill into its left neighbour.
                    byte = uint8_t(byte | value << (8 - depth * (k + 1)));
                }
                image.pixels.push_back(byte);
            }
        }
    }
    return image;
}

} // namespace assets
