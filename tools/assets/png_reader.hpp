#pragma once
// A PNG file read with libpng into 8-bit RGBA pixels, and for an indexed file
// also its palette indices and palette, as the artist laid them out.
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

struct PngPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Rgba> pixels;     // width * height, rows top to bottom
    bool indexed = false;         // a palette file: indices and palette below
    std::vector<uint8_t> indices; // width * height
    std::vector<Rgba> palette;    // with the alpha of the file's tRNS chunk
};

// Throws AssetError for a file that is unreadable, empty, not a PNG or damaged.
PngPicture readPng(const std::string& path);

} // namespace assets
