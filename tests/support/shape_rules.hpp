#pragma once
// The screen modes' shapes as their drawing rules define them, written for
// the tests' expectations without the firmware's walks: the path of a line,
// the outline of a circle, the rows of a disc and of a filled triangle.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace shape_rules {

struct Point {
    int32_t x, y;
    bool operator==(const Point&) const = default;
};

// Row y from x `left` to x `right`, both included.
struct Span {
    int32_t y, left, right;
};

// A line from (x0, y0) to (x1, y1), on the screen: one pixel per step along
// the major axis from (x0, y0); across it the pixel nearest the ideal line,
// and at a tie (the ideal line halfway between two pixels) the one farther
// from (x0, y0). A straight line is its run of pixels, equal ends one pixel.
inline std::vector<Point> line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int32_t sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
    const int32_t major = std::max(dx, dy), minor = std::min(dx, dy);
    std::vector<Point> path;
    for (int32_t i = 0; i <= major; ++i) {
        const int32_t across = major == 0 ? 0 : (2 * minor * i + major) / (2 * major); // nearest, ties up
        path.push_back(dx >= dy ? Point{x0 + sx * i, y0 + sy * across}
                                : Point{x0 + sx * across, y0 + sy * i});
    }
    return path;
}

// A circle's outline by the midpoint rule: the four axis points, then for
// every column a = 1, 2, ... of the first octant (while the previous point
// lay above the diagonal) the previous point's row b or the one below it:
// the one below when the midpoint between them, (a, b - 1/2), lies on or
// outside the circle (a² + b² - b >= r²); each point mirrored eight ways. A
// radius of 0 or less gives the four axis points only.
inline std::vector<Point> circle(int32_t x0, int32_t y0, int32_t r) {
    std::vector<Point> points = {{x0, y0 + r}, {x0, y0 - r}, {x0 + r, y0}, {x0 - r, y0}};
    if (r <= 0) return points;
    int32_t a = 0, b = r;
    while (b > a) {
        ++a;
        if (a * a + b * b - b >= r * r) --b;
        for (const auto [px, py] : {Point{a, b}, Point{b, a}})
            for (const int32_t mx : {1, -1})
                for (const int32_t my : {1, -1}) points.push_back({x0 + mx * px, y0 + my * py});
    }
    return points;
}

// A disc: on every row of its circle's outline the run from the outline's
// leftmost pixel to one short of its rightmost; a row where the outline is a
// single pixel has none, and a radius of 0 or less gives no rows.
inline std::vector<Span> disc(int32_t x0, int32_t y0, int32_t r) {
    std::vector<Span> rows;
    if (r <= 0) return rows;
    for (const Point& p : circle(x0, y0, r)) {
        auto row = std::find_if(rows.begin(), rows.end(), [&](const Span& s) { return s.y == p.y; });
        if (row == rows.end())
            rows.push_back({p.y, p.x, p.x});
        else
            row->left = std::min(row->left, p.x), row->right = std::max(row->right, p.x);
    }
    std::vector<Span> runs;
    for (const Span& s : rows)
        if (s.right > s.left) runs.push_back({s.y, s.left, s.right - 1});
    return runs;
}

// A filled triangle: nothing when all three corners lie beyond one edge of
// the screen; on one row, the run from the leftmost corner to the
// rightmost; otherwise, from the top corner's row to the bottom corner's,
// the run between the long edge (top to bottom corner) and the short edge
// (top to middle corner on the rows above the middle corner, and on its row
// too when it is also the bottom; middle to bottom on the others). An edge
// from (ax, ay) to (bx, by) is at x = ax + floor((y - ay) (bx - ax) s / 65536)
// on row y, s = floor(65536 / (by - ay)) its 16-bit reciprocal step.
inline std::vector<Span> triangle(Point p0, Point p1, Point p2, int32_t width, int32_t height) {
    const Point corners[] = {p0, p1, p2};
    const auto beyond = [&](auto off) { return std::all_of(std::begin(corners), std::end(corners), off); };
    if (beyond([](Point p) { return p.x < 0; }) || beyond([&](Point p) { return p.x >= width; }) ||
        beyond([](Point p) { return p.y < 0; }) || beyond([&](Point p) { return p.y >= height; }))
        return {};
    Point sorted[] = {p0, p1, p2};
    std::stable_sort(std::begin(sorted), std::end(sorted), [](Point a, Point b) { return a.y < b.y; });
    const Point top = sorted[0], middle = sorted[1], bottom = sorted[2];
    if (top.y == bottom.y) {
        const auto [l, r] = std::minmax({p0.x, p1.x, p2.x});
        return {{top.y, l, r}};
    }
    const auto edge = [](Point a, Point b, int32_t y) {
        const int64_t step = 65536 / (b.y - a.y);
        return a.x + int32_t(int64_t(y - a.y) * (b.x - a.x) * step >> 16); // >> floors
    };
    std::vector<Span> rows;
    for (int32_t y = top.y; y <= bottom.y; ++y) {
        const bool upper = y < middle.y || (middle.y == bottom.y && y == middle.y);
        const int32_t a = edge(top, bottom, y), b = upper ? edge(top, middle, y) : edge(middle, bottom, y);
        rows.push_back({y, std::min(a, b), std::max(a, b)});
    }
    return rows;
}

} // namespace shape_rules
