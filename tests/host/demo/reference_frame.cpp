#include "reference_frame.hpp"

#include <cmath>

#include "display/font.hpp"
#include "display/tic80_font.hpp"
#include "runtime/cosine.hpp"
#include "runtime/xorshift.hpp"

namespace reference {

namespace {

int32_t cosRaw(int32_t angle) { return up_core::up_lang::tableCosine(SFixed::fromRaw(angle)).raw(); }
int32_t sinRaw(int32_t angle) { return cosRaw(angle - 402); }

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
        seed = up_core::up_util::xorshiftStep(seed);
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
    const up_nivra::up_font::FontTable font(up_nivra::up_font::uc_TIC80::font());
    for (; *text; ++text) {
        const uint8_t* glyph = font.glyph(uint8_t(*text));
        for (int column = 0; column < glyph[0]; ++column)
            for (int row = 0; row < font.height(); ++row)
                if ((glyph[1 + column] >> row & 1) && x + column < width && y + row < height)
                    frame[(y + row) * width + x + column] = colour;
        x += glyph[0] + 1;
        if (x >= width) return; // the rest wraps to the next line, below the screen
    }
}

} // namespace reference
