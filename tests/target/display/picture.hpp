#pragma once
// A picture of the panel: the RGB565 colour of every pixel, or nothing for a
// pixel that was not written.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace display_check {

inline constexpr int kWidth = 220;
inline constexpr int kHeight = 176;

class Picture {
public:
    Picture() : pixels_(kWidth * kHeight, -1), writes_(kWidth * kHeight, 0) {}

    static bool onScreen(long x, long y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }

    // Writes one pixel; a pixel off the screen is dropped.
    void set(long x, long y, uint16_t colour) {
        if (!onScreen(x, y)) return;
        pixels_[index(x, y)] = colour;
        ++writes_[index(x, y)];
    }
    // The pixels x .. x + w - 1 of row y, as far as they are on the screen.
    void run(long x, long y, long w, uint16_t colour) {
        for (long i = 0; i < w; ++i) set(x + i, y, colour);
    }
    // Every pixel of the inclusive ranges of columns and rows.
    void block(long x0, long x1, long y0, long y1, uint16_t colour) {
        for (long y = y0; y <= y1; ++y) run(x0, y, x1 - x0 + 1, colour);
    }

    std::optional<uint16_t> at(int x, int y) const {
        const int32_t p = pixels_[index(x, y)];
        if (p < 0) return std::nullopt;
        return static_cast<uint16_t>(p);
    }
    int writes(int x, int y) const { return writes_[index(x, y)]; }

    // An RGB PNG of the picture; pixels never written are dark grey.
    bool savePng(const std::string& path) const;

private:
    static int index(long x, long y) { return static_cast<int>(y * kWidth + x); }

    std::vector<int32_t> pixels_;
    std::vector<int> writes_;
};

} // namespace display_check
