#pragma once

#include <cstdint>

#include "display/clipping.hpp"

// The pixel walks of the shapes. Each walk hands its pixels to plot(x, y) and
// its runs to hline(x, y, length) or vline(x, y, length); the screen mode
// passes its own primitives, which clip whatever falls outside.
namespace up_nivra::up_mode {

namespace detail {

constexpr int32_t abs32(int32_t v) { return v < 0 ? -v : v; }
constexpr int32_t min32(int32_t a, int32_t b) { return a < b ? a : b; }
constexpr int32_t max32(int32_t a, int32_t b) { return a > b ? a : b; }

} // namespace detail

// A line already cut to the screen: a vertical or horizontal one as a single
// run (coinciding end points make a vertical run of one pixel), any other
// by Bresenham from (x0, y0), one pixel per step along the major axis.
template <typename Plot, typename HLine, typename VLine>
void walkLine(const Line& l, Plot plot, HLine hline, VLine vline) {
    using detail::abs32;
    using detail::min32;
    if (l.x0 == l.x1) {
        vline(l.x0, min32(l.y0, l.y1), abs32(l.y1 - l.y0) + 1);
        return;
    }
    if (l.y0 == l.y1) {
        hline(min32(l.x0, l.x1), l.y0, abs32(l.x1 - l.x0) + 1);
        return;
    }
    const int32_t dx = abs32(l.x1 - l.x0);
    const int32_t dy = abs32(l.y1 - l.y0);
    const int32_t sx = l.x0 <= l.x1 ? 1 : -1;
    const int32_t sy = l.y0 <= l.y1 ? 1 : -1;
    int32_t x = l.x0;
    int32_t y = l.y0;
    if (dx >= dy) {
        int32_t e = 2 * dy - dx;
        for (int32_t i = 0; i <= dx; ++i) {
            plot(x, y);
            if (e >= 0) {
                y += sy;
                e -= 2 * dx;
            }
            e += 2 * dy;
            x += sx;
        }
    } else {
        int32_t e = 2 * dx - dy;
        for (int32_t i = 0; i <= dy; ++i) {
            plot(x, y);
            if (e >= 0) {
                x += sx;
                e -= 2 * dy;
            }
            e += 2 * dx;
            y += sy;
        }
    }
}

// The midpoint walk of a circle of radius r > 0 through its first octant:
// step(x, y) for every point after the axis point (0, r), x rising, y falling.
template <typename Step>
void walkOctant(int32_t r, Step step) {
    int32_t f = 1 - r;
    int32_t ddy = -2 * r;
    int32_t x = 0;
    int32_t y = r;
    while (y > x) {
        if (f >= 0) {
            --y;
            ddy += 2;
            f += ddy;
        }
        ++x;
        f += 2 * x + 1;
        step(x, y);
    }
}

// Midpoint circle: the four axis points first (also for a radius of 0 or
// less, which plots nothing else), then eight mirrored points per step.
template <typename Plot>
void walkCircle(int32_t x0, int32_t y0, int32_t r, Plot plot) {
    plot(x0, y0 + r);
    plot(x0, y0 - r);
    plot(x0 + r, y0);
    plot(x0 - r, y0);
    if (r <= 0) {
        return;
    }
    walkOctant(r, [&](int32_t x, int32_t y) {
        plot(x0 + x, y0 + y);
        plot(x0 - x, y0 + y);
        plot(x0 + x, y0 - y);
        plot(x0 - x, y0 - y);
        plot(x0 + y, y0 + x);
        plot(x0 - y, y0 + x);
        plot(x0 + y, y0 - x);
        plot(x0 - y, y0 - x);
    });
}

// The same walk as a filled disc: a row of half-width h is the run
// x0 - h ... x0 + h - 1, so the disc ends one column short on the right.
// Rows may be handed over more than once.
template <typename HLine>
void walkDisc(int32_t x0, int32_t y0, int32_t r, HLine hline) {
    hline(x0 - r, y0, 2 * r);
    if (r <= 0) {
        return;
    }
    walkOctant(r, [&](int32_t x, int32_t y) {
        hline(x0 - y, y0 + x, 2 * y);
        hline(x0 - x, y0 + y, 2 * x);
        hline(x0 - y, y0 - x, 2 * y);
        hline(x0 - x, y0 - y, 2 * x);
    });
}

// A filled triangle as one run per row, top to bottom. The edges are stepped
// with 16-bit reciprocals of their heights; spans are not clipped here.
template <typename HLine>
void walkTriangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                  int32_t height, HLine hline) {
    using detail::abs32;
    using detail::max32;
    using detail::min32;
    using detail::mul32;
    if ((x0 < 0 && x1 < 0 && x2 < 0) || (x0 >= width && x1 >= width && x2 >= width) ||
        (y0 < 0 && y1 < 0 && y2 < 0) || (y0 >= height && y1 >= height && y2 >= height)) {
        return;
    }
    struct Corner {
        int32_t x, y;
    };
    Corner a{x0, y0}, b{x1, y1}, c{x2, y2};
    auto order = [](Corner& upper, Corner& lower) {
        if (upper.y > lower.y) {
            const Corner t = upper;
            upper = lower;
            lower = t;
        }
    };
    order(a, b);
    order(b, c);
    order(a, b);
    if (a.y == c.y) {
        const int32_t left = min32(a.x, min32(b.x, c.x));
        const int32_t right = max32(a.x, max32(b.x, c.x));
        hline(left, a.y, right - left + 1);
        return;
    }
    const int32_t rAC = 65536 / (c.y - a.y);
    const int32_t rAB = b.y != a.y ? 65536 / (b.y - a.y) : 0;
    const int32_t rBC = c.y != b.y ? 65536 / (c.y - b.y) : 0;
    auto span = [&](int32_t y, int32_t from, int32_t to) { hline(min32(from, to), y, abs32(to - from) + 1); };
    const int32_t last = b.y == c.y ? b.y : b.y - 1;
    for (int32_t y = a.y; y <= last; ++y) {
        const int32_t from = a.x + (mul32(mul32(y - a.y, b.x - a.x), rAB) >> 16);
        const int32_t to = a.x + (mul32(mul32(y - a.y, c.x - a.x), rAC) >> 16);
        span(y, from, to);
    }
    for (int32_t y = last + 1; y <= c.y; ++y) {
        const int32_t from = b.x + (mul32(mul32(y - b.y, c.x - b.x), rBC) >> 16);
        const int32_t to = a.x + (mul32(mul32(y - a.y, c.x - a.x), rAC) >> 16);
        span(y, from, to);
    }
}

} // namespace up_nivra::up_mode
