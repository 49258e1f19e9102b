/*
 * Turns colour stops into RGB565 palettes in fixed-point arithmetic. colormap() fills the palette
 * in one walk, blending each entry from the two stops around its position. hsl() converts single
 * colours on its own, without stops.
 */
#include "demo/palette.hpp"

#include <utility>

namespace palette {

namespace {

constexpr SFixed half = SFixed::fromRaw(128);

struct Stop {
    SFixed red, green, blue, position;
};

Stop stopAt(const int32_t* stops, int32_t j) {
    const int32_t* s = stops + j * stopWidth;
    return {SFixed(s[0]), SFixed(s[1]), SFixed(s[2]), SFixed(s[3])};
}

// previous + t·(next − previous), rounded half up to a whole number.
int32_t interpolate(SFixed t, SFixed previous, SFixed next) {
    return (t * (next - previous) + previous + half).toInteger();
}

int32_t packed(const Stop& s) { return rgb565(s.red.toInteger(), s.green.toInteger(), s.blue.toInteger()); }

// 0–1 scaled to 0–255, rounded half up.
int32_t byte(SFixed fraction) { return (fraction * SFixed(255) + half).toInteger(); }

// The median in whatever order the arguments come: for 9, 2, 5 the swap gives 2 and 9, b drops to
// 5, and 5 is returned.
template <typename T>
T middle(T a, T b, T c) {
    if (a > b) std::swap(a, b);
    if (b > c) b = c;
    return a > b ? a : b;
}

} // namespace

void colormap(const int32_t* stops, int32_t stopCount, int16_t* out, int32_t count) {
    // Positions are percentages of the palette, so `count` must not be 0; with 512 entries, entry
    // 256 sits at 50.
    const SFixed step = SFixed(100) / SFixed(count);
    int32_t i = 0;
    SFixed pos = 0;
    Stop previous{0, 0, 0, 0};
    for (int32_t j = 0; j < stopCount; ++j) {
        const Stop next = stopAt(stops, j);
        // pos has already reached previous.position, so entering means the divisor is positive;
        // two stops at one position make a sharp edge, not a division by zero.
        while (i < count && pos < next.position) {
            const SFixed t = (pos - previous.position) / (next.position - previous.position);
            out[i] = static_cast<int16_t>(rgb565(interpolate(t, previous.red, next.red),
                                                 interpolate(t, previous.green, next.green),
                                                 interpolate(t, previous.blue, next.blue)));
            ++i;
            pos += step;
        }
        previous = next;
    }
    const auto last = static_cast<int16_t>(packed(previous));
    for (; i < count; ++i) out[i] = last;
}

SFixed mod(SFixed a, SFixed b) { return a - b * (a / b).toInteger(); }

int32_t mid(int32_t a, int32_t b, int32_t c) { return middle(a, b, c); }

SFixed mid(SFixed a, SFixed b, SFixed c) { return middle(a, b, c); }

int32_t hsl(SFixed h, SFixed s, SFixed l) {
    const SFixed one = 1;
    h = mod(h, 360);
    const SFixed c = (one - abs(l * 2 - one)) * s;
    const SFixed sector = h / 60;
    // For h = 120, s = 1, l = 0.5: c = 1, sector = 2, x = 0 and m = 0, so the h < 180 case packs
    // 0, 255, 0.
    const SFixed x = c * (one - abs(mod(sector, 2) - one));
    const SFixed m = l - c / 2;
    const int32_t cm = byte(c + m);
    const int32_t xm = byte(x + m);
    const int32_t mm = byte(m);
    if (h < 60) return rgb565(cm, xm, mm);
    if (h < 120) return rgb565(xm, cm, mm);
    if (h < 180) return rgb565(mm, cm, xm);
    if (h < 240) return rgb565(mm, xm, cm);
    if (h < 300) return rgb565(xm, mm, cm);
    return rgb565(cm, mm, xm);
}

// `end` is inclusive and both ends are clamped: −3 to 20 in length 10 fills 0 to 9.
void dorun(int32_t* a, int32_t length, int32_t start, int32_t end, int32_t value) {
    if (start < 0) start = 0;
    if (end > length - 1) end = length - 1;
    for (int32_t i = start; i <= end; ++i) a[i] = value;
}

} // namespace palette
