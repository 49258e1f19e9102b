#pragma once
// Reading the pixels of an image (display/image.hpp) in place.
#include <cstdint>

#include "display/image.hpp"

namespace up_nivra::up_image {

// 1, 2, 4 or 8 bits per pixel: entries of a palette.
constexpr bool indexed(const uc_Image& image) {
    const unsigned bits = image.bitsPerPixel;
    return bits == 1 || bits == 2 || bits == 4 || bits == 8;
}

// The index of pixel x of an indexed row of the given depth: the leftmost
// pixel of a byte in its most significant bits.
constexpr unsigned indexAt(const uint8_t* row, unsigned bits, long x) {
    const unsigned long bit = static_cast<unsigned long>(x) * bits;
    const unsigned byte = row[bit / 8];
    return (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

} // namespace up_nivra::up_image
