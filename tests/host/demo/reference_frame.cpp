#include "reference_frame.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "text_rules.hpp"

namespace reference {

namespace {

// The table cosine of a raw angle (radians in steps of 1/256) as the rules
// define it: a quarter-wave table of 255 × cos(i × π / 510), rounded, and a
// lookup by quadrant of k = 326 × angle / 512 (the angle lowered by 1 first
// when negative).
int32_t cosRaw(int32_t angle) {
    static const std::array<int32_t, 256> table = [] {
        std::array<int32_t, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = int32_t(std::lround(255 * std::cos(i * std::numbers::pi / 510)));
        return t;
    }();
    const int64_t k = (int64_t(angle < 0 ? angle - 1 : angle) * 326) >> 9;
    const int64_t step = k & 255;
    switch ((k >> 8) & 3) {
    case 0:
        return table[step];
    case 1:
        return -table[255 - step];
    case 2:
        return -table[step];
    default:
        return table[255 - step];
    }
}
int32_t sinRaw(int32_t angle) { return cosRaw(angle - 402); }

// One step of the 32-bit xorshift generator: shifts left 17, right 13, left 5.
uint32_t nextState(uint32_t x) {
    x ^= x << 17;
    x ^= x >> 13;
    return x ^ x << 5;
}

// The built-in font's records of the characters the readout uses: width,
// then the column bytes, bit 0 the top row.
struct Glyph {
    char code;
    std::array<uint8_t, 7> record;
};
constexpr int kFontRows = 6;
constexpr Glyph kFont[] = {
    {' ', {4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, {'0', {5, 0x0E, 0x19, 0x15, 0x13, 0x0E, 0x00}},
    {'1', {4, 0x00, 0x12, 0x1F, 0x10, 0x00, 0x00}}, {'2', {5, 0x19, 0x15, 0x15, 0x15, 0x12, 0x00}},
    {'3', {5, 0x09, 0x11, 0x15, 0x15, 0x0B, 0x00}}, {'4', {5, 0x08, 0x0C, 0x0A, 0x1F, 0x08, 0x00}},
    {'5', {5, 0x17, 0x15, 0x15, 0x15, 0x09, 0x00}}, {'6', {5, 0x0E, 0x15, 0x15, 0x15, 0x08, 0x00}},
    {'7', {5, 0x01, 0x11, 0x09, 0x05, 0x03, 0x00}}, {'8', {5, 0x0A, 0x15, 0x15, 0x15, 0x0A, 0x00}},
    {'9', {6, 0x02, 0x15, 0x15, 0x15, 0x15, 0x0E}}, {':', {3, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00}},
    {'S', {5, 0x12, 0x15, 0x15, 0x15, 0x09, 0x00}}, {'V', {5, 0x07, 0x08, 0x10, 0x08, 0x07, 0x00}},
    {'b', {5, 0x00, 0x1F, 0x12, 0x12, 0x0C, 0x00}}, {'c', {5, 0x00, 0x0C, 0x12, 0x12, 0x12, 0x00}},
    {'e', {5, 0x00, 0x0C, 0x16, 0x16, 0x04, 0x00}}, {'i', {4, 0x00, 0x00, 0x04, 0x1D, 0x00, 0x00}},
    {'l', {4, 0x00, 0x00, 0x01, 0x1E, 0x00, 0x00}}, {'m', {5, 0x1E, 0x02, 0x1C, 0x02, 0x1C, 0x00}},
    {'n', {5, 0x00, 0x1E, 0x02, 0x02, 0x1C, 0x00}}, {'o', {5, 0x00, 0x0C, 0x12, 0x12, 0x0C, 0x00}},
    {'p', {5, 0x00, 0x3E, 0x12, 0x12, 0x0C, 0x00}}, {'s', {5, 0x00, 0x14, 0x16, 0x1A, 0x0A, 0x00}},
    {'t', {5, 0x00, 0x02, 0x0F, 0x12, 0x12, 0x00}},
};

const uint8_t* glyphOf(uint8_t code) {
    for (const Glyph& g : kFont)
        if (uint8_t(g.code) == code) return g.record.data();
    throw std::invalid_argument(std::string("the readout's font has no '") + char(code) + "'");
}

void bounce(int32_t& p, int32_t& v, int32_t size) {
    p += v;
    if (p < 0) p = -p, v = std::abs(v);
    if (p >= size * 256) p = 2 * size * 256 - p, v = -std::abs(v);
}

int32_t pixel(int32_t raw) { return (raw + 128) >> 8; }

// 260 · 32² ÷ (32² + d²) − 5, rounded, never below 0; by d² up to the screen's diagonal.
const std::vector<int>& falloff() {
    static const std::vector<int> values = [] {
        std::vector<int> v((width + 1) * (width + 1) + (height + 1) * (height + 1) + 1);
        for (std::size_t d2 = 0; d2 < v.size(); ++d2) {
            const long q = std::lround(266240.0 / double(1024 + d2));
            v[d2] = q > 5 ? int(q - 5) : 0;
        }
        return v;
    }();
    return values;
}

} // namespace

std::vector<Source> sources(uint32_t seed, int frames) {
    std::vector<Source> s;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t angle = int32_t(int64_t(i) * 1608 * 256 / (4 * 256));
        seed = nextState(seed);
        const int32_t direction = int32_t(seed >> 24) * 1608 >> 8;
        s.push_back({28160 + 40 * cosRaw(angle), 22528 + 40 * sinRaw(angle), 3 * cosRaw(direction),
                     3 * sinRaw(direction)});
    }
    for (int f = 0; f < frames; ++f)
        for (Source& v : s) {
            bounce(v.x, v.vx, width);
            bounce(v.y, v.vy, height);
        }
    return s;
}

std::vector<uint32_t> statesShowing(const std::vector<uint16_t>& panel, int moves, uint32_t fromClock,
                                    uint32_t toClock, int fromRow) {
    std::vector<uint32_t> states;
    for (uint32_t clock = fromClock; clock <= toClock; ++clock) {
        const uint32_t state = clock ^ 0x5deece66u;
        const std::vector<uint16_t> expected = field(sources(state, moves), 0);
        if (std::equal(panel.begin() + fromRow * width, panel.begin() + textRow * width,
                       expected.begin() + fromRow * width))
            states.push_back(state);
    }
    return states;
}

std::vector<uint16_t> palette(bool listB, int entries) {
    const int stops[2][5][4] = {
        {{255, 255, 255, 0}, {147, 141, 224, 18}, {0, 0, 0, 33}, {240, 47, 23, 68}, {217, 255, 0, 100}},
        {{255, 255, 255, 0}, {147, 141, 224, 18}, {245, 12, 12, 36}, {240, 47, 23, 54}, {217, 255, 0, 100}}};
    const auto& list = stops[listB ? 1 : 0];
    const int64_t step = (int64_t(100) << 16) / (int64_t(entries) << 8);
    std::vector<uint16_t> p(entries);
    for (int i = 0; i < entries; ++i) {
        const int64_t pos = i * step;
        int j = 0;
        while (pos >= int64_t(list[j][3]) << 8) ++j; // the segment ending at the first stop beyond pos
        const int* from = j == 0 ? nullptr : list[j - 1];
        const int* to = list[j];
        const int64_t p0 = from ? int64_t(from[3]) << 8 : 0;
        const int64_t t = ((pos - p0) << 8) / ((int64_t(to[3]) << 8) - p0);
        int c[3];
        for (int k = 0; k < 3; ++k) {
            const int64_t a = from ? int64_t(from[k]) << 8 : 0;
            c[k] = int(((t * ((int64_t(to[k]) << 8) - a) >> 8) + a + 128) >> 8);
        }
        p[i] = uint16_t((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3);
    }
    return p;
}

std::vector<uint16_t> field(const std::vector<Source>& sources, int scene) {
    const int drawn = scene % 3 + 2;
    const std::vector<uint16_t> colours = palette(scene >= 3, drawn == 3 ? 384 : 512);
    const std::vector<int>& contribution = falloff();
    std::vector<uint16_t> frame(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int i = 0; i < drawn; ++i) {
                // The brightest column of a source is one right of its rounded x.
                const int64_t dx = x - pixel(sources[i].x) - 1;
                const int64_t dy = y - pixel(sources[i].y);
                sum += contribution[dx * dx + dy * dy];
            }
            frame[y * width + x] = colours[drawn == 2 ? sum : sum / 2];
        }
    return frame;
}

std::string sceneText(int scene) {
    return "Scene " + std::to_string(scene) + ": Vimbles " + std::to_string(scene % 3 + 2) + " points";
}

void drawText(std::vector<uint16_t>& frame, int x, int y, const char* text, uint16_t colour) {
    text_rules::place(glyphOf, kFontRows, x, y, text, 0, width, [&](long px, long py) {
        if (py < height) frame[py * width + px] = colour;
    });
}

} // namespace reference
