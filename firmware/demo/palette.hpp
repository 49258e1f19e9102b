#pragma once

#include <cstdint>

#include "runtime/fixed_point.hpp"

// Gradient palettes of RGB565 colours built from lists of colour stops, and the small
// colour arithmetic that goes with them. Plain functions over element blocks; the demo
// state's operations of the same names hand them its arrays.
namespace palette {

// A stop is four integers: red, green, blue (0–255) and its position along the gradient
// in percent (0–100, non-decreasing from stop to stop).
constexpr int32_t stopWidth = 4;
constexpr int32_t stopCount = 5;

// clang-format off
inline constexpr int32_t stopsA[stopCount * stopWidth] = {
    255, 255, 255, 0,
    147, 141, 224, 18,
    0,   0,   0,   33,
    240, 47,  23,  68,
    217, 255, 0,   100,
};

inline constexpr int32_t stopsB[stopCount * stopWidth] = {
    255, 255, 255, 0,
    147, 141, 224, 18,
    245, 12,  12,  36,
    240, 47,  23,  54,
    217, 255, 0,   100,
};
// clang-format on

// RGB565 from 8-bit components: red and blue keep their top five bits, green its top six.
constexpr int32_t rgb565(int32_t red, int32_t green, int32_t blue) {
    return ((red >> 3) & 0x1f) << 11 | ((green << 3) & 0x7e0) | ((blue >> 3) & 0x1f);
}

// Fills out[0 … count − 1] from the first `stopCount` stops of `stops`; count > 0.
void colormap(const int32_t* stops, int32_t stopCount, int16_t* out, int32_t count);

// a − b·n with n the floor of the truncated quotient a ÷ b: the ordinary remainder for
// positive operands, and `a` itself for −b < a < 0.
SFixed mod(SFixed a, SFixed b);

// The middle one of three values.
int32_t mid(int32_t a, int32_t b, int32_t c);
SFixed mid(SFixed a, SFixed b, SFixed c);

// RGB565 from hue in degrees and saturation and lightness as fractions 0–1.
int32_t hsl(SFixed h, SFixed s, SFixed l);

// Stores `value` into a[start … end], both ends included, after clamping start up to 0
// and end down to length − 1; nothing if the clamped range is empty.
void dorun(int32_t* a, int32_t length, int32_t start, int32_t end, int32_t value);

} // namespace palette
