#pragma once

#include <cstdint>

// Clipping of runs, rectangles and lines to a screen of a given size. Pure
// arithmetic: the screen modes decide what to draw with the results.
namespace up_nivra::up_mode {

// A run of pixels along one axis: its first position and its length. A
// length of 0 means that nothing of the run is visible.
struct Run {
    int32_t first;
    int32_t length;
};

// The part of [start, start + length) that lies inside [0, limit).
constexpr Run visibleRun(int32_t start, int32_t length, int32_t limit) {
    if (length <= 0 || start >= limit) {
        return {0, 0};
    }
    const int64_t end = static_cast<int64_t>(start) + length;
    const int32_t first = start < 0 ? 0 : start;
    const int64_t last = end < limit ? end : limit;
    if (last <= first) {
        return {0, 0};
    }
    return {first, static_cast<int32_t>(last - first)};
}

// A line between two end points, both included.
struct Line {
    int32_t x0, y0, x1, y1;
};

namespace detail {

// 32-bit products and arithmetic shifts as the target computes them; the
// multiplication wraps instead of overflowing.
constexpr int32_t mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Slope of v over u in 16 fraction bits; du is never 0 where it is used.
constexpr int32_t slope16(int32_t dv, int32_t du) { return mul32(dv, 65536) / du; }

constexpr void swapEnds(Line& l) {
    const Line swapped{l.x1, l.y1, l.x0, l.y0};
    l = swapped;
}

constexpr bool onScreen(int32_t x, int32_t y, int32_t width, int32_t height) {
    return static_cast<uint32_t>(x) < static_cast<uint32_t>(width) &&
           static_cast<uint32_t>(y) < static_cast<uint32_t>(height);
}

} // namespace detail

// Cuts a line to the screen, once in x and then once in y; returns false when
// nothing of it can be visible. A line that lies on the screen is left exactly
// as it is; otherwise its end points may come out swapped. After the cut
// single pixels may still fall outside: the pixel primitive rejects them.
constexpr bool clipLine(Line& l, int32_t width, int32_t height) {
    using detail::mul32;
    using detail::slope16;
    if (detail::onScreen(l.x0, l.y0, width, height) && detail::onScreen(l.x1, l.y1, width, height)) {
        return true;
    }
    if (l.x0 > l.x1) {
        detail::swapEnds(l);
    }
    if (l.x0 >= width || l.x1 < 0) {
        return false;
    }
    if (l.x0 < 0) {
        const int32_t s = slope16(l.y1 - l.y0, l.x1 - l.x0);
        l.y0 += mul32(-l.x0, s) >> 16;
        l.x0 = 0;
    }
    if (l.x1 >= width) {
        const int32_t s = slope16(l.y1 - l.y0, l.x1 - l.x0);
        l.y1 += mul32(width - 1 - l.x1, s) >> 16;
        l.x1 = width - 1;
    }
    if (l.y0 > l.y1) {
        detail::swapEnds(l);
    }
    if (l.y0 >= height || l.y1 < 0) {
        return false;
    }
    if (l.y0 < 0) {
        const int32_t s = slope16(l.x1 - l.x0, l.y1 - l.y0);
        l.x0 += mul32(-l.y0, s) >> 16;
        l.y0 = 0;
    }
    if (l.y1 >= height) {
        const int32_t s = slope16(l.x1 - l.x0, l.y1 - l.y0);
        l.x1 += mul32(height - 1 - l.y1, s) >> 16;
        l.y1 = height - 1;
    }
    return true;
}

} // namespace up_nivra::up_mode
