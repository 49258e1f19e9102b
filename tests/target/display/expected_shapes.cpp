// Shape expectations. Lines, circles, discs and triangles take their pixels
// from the drawing rules (tests/support/shape_rules.hpp), not from the
// firmware's walks, so the target cases check the walks as well as the screen
// and the bus that put their pixels on the panel.
#include "expected.hpp"
#include "shape_rules.hpp"

namespace display_check {

void column(Picture& p, long x, long y, long h, uint16_t colour) {
    for (long i = 0; i < h; ++i) p.set(x, y + i, colour);
}

// The far edges lie at x + w and y + h, so the outline covers w + 1 columns and h + 1 rows. Both
// runs stop at x + w - 1, which leaves the bottom-right corner to the right column; hence its h +
// 1.
void outline(Picture& p, long x, long y, long w, long h, uint16_t colour) {
    p.run(x, y, w, colour);
    p.run(x, y + h, w, colour);
    column(p, x, y, h, colour);
    column(p, x + w, y, h + 1, colour);
}

namespace {
// Spans include both ends, so the length is right - left + 1.
void spans(Picture& p, const std::vector<shape_rules::Span>& rows, uint16_t colour) {
    for (const shape_rules::Span& r : rows) p.run(r.left, r.y, r.right - r.left + 1, colour);
}
} // namespace

void line(Picture& p, long x0, long y0, long x1, long y1, uint16_t colour) {
    for (const shape_rules::Point& q : shape_rules::line(int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)))
        p.set(q.x, q.y, colour);
}

// Points beyond the edges are passed on too: the circle at (5, 170) with radius 12 reaches x = -7
// and y = 182.
void circle(Picture& p, long x, long y, long r, uint16_t colour) {
    for (const shape_rules::Point& q : shape_rules::circle(int32_t(x), int32_t(y), int32_t(r)))
        p.set(q.x, q.y, colour);
}

void disc(Picture& p, long x, long y, long r, uint16_t colour) {
    spans(p, shape_rules::disc(int32_t(x), int32_t(y), int32_t(r)), colour);
}

void triangle(Picture& p, long x0, long y0, long x1, long y1, long x2, long y2, uint16_t colour) {
    spans(p,
          shape_rules::triangle({int32_t(x0), int32_t(y0)}, {int32_t(x1), int32_t(y1)},
                                {int32_t(x2), int32_t(y2)}, kWidth, kHeight),
          colour);
}

Suite shapeCases() {
    Suite s;
    // The reference is good only until the next add, which may move the vector's elements.
    auto add = [&s](const char* name) -> ExpectedCase& { return s.emplace_back(ExpectedCase{name, {}}); };

    {
        // Spelled out in blocks instead of calling outline, which would give the same pixels for
        // (10, 10, 5, 3).
        Picture& p = add("drawRect: top and bottom runs, right edge one row longer").pixels;
        p.block(10, 15, 10, 10, RED);
        p.block(10, 15, 13, 13, RED);
        p.block(10, 10, 10, 13, RED);
        p.block(15, 15, 10, 13, RED);
    }
    {
        Picture& p = add("drawRect encloses fillRect(x+1, y+1, w-1, h-1) exactly").pixels;
        p.block(40, 60, 40, 50, GREEN);
        // Must come after the green block, as it covers all but a border one pixel wide.
        p.block(41, 59, 41, 49, BLUE);
    }
    {
        ExpectedCase& c = add("fillRect over the top-left corner");
        c.pixels.block(0, 4, 0, 4, YELLOW);
        c.eachPixelOnce = true;
    }
    {
        ExpectedCase& c = add("fillRect over the bottom-right corner");
        c.pixels.block(215, 219, 170, 175, CYAN);
        c.eachPixelOnce = true;
    }
    add("fillRect empty or off the screen").noTraffic = true;

    add("drawLine straight up").pixels.block(10, 10, 5, 20, RED);
    add("drawLine straight down").pixels.block(10, 10, 5, 20, GREEN);
    add("drawLine of one pixel").pixels.set(4, 4, BLUE);
    {
        Picture& p = add("drawLine (0,0)-(5,2)").pixels;
        // Written by hand from the line rule: the row is (4i + 5) / 10 rounded down, so i = 1
        // gives 0, i = 2 gives 1 and i = 4 gives 2.
        for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}) p.set(x, y, YELLOW);
    }
    line(add("drawLine cut at the right edge to (200,100)-(219,109)").pixels, 200, 100, 219, 109, MAGENTA);
    line(add("drawLine cut at the top-left corner to (0,0)-(10,5)").pixels, 0, 0, 10, 5, ORANGE);
    // With 30 columns against 110 rows the line steps along y, one pixel on each of 111 rows.
    line(add("drawLine steep, drawn upwards").pixels, 150, 170, 120, 60, CYAN);
    add("drawLine off the screen").noTraffic = true;

    circle(add("drawCircle").pixels, 100, 50, 3, CYAN);
    {
        Picture& p = add("fillCircle").pixels;
        disc(p, 100, 50, 3, WHITE);
        // States the centre row by hand: the outline spans 97 to 103 and the disc stops one short,
        // at 102.
        p.block(97, 102, 50, 50, WHITE);
    }
    // All four axis points of the outline fall on (60, 60), while the disc rule returns no rows.
    add("radius 0: the circle is its centre, the disc nothing").pixels.set(60, 60, RED);
    {
        Picture& p = add("circle and disc cut at the edges").pixels;
        circle(p, 5, 170, 12, GREEN);
        disc(p, 210, 8, 15, BLUE);
    }

    {
        Picture& p = add("fillTriangle with a flat top").pixels;
        triangle(p, 10, 10, 50, 10, 20, 60, 0x001F);
        // Row 10 already belongs to the lower short edge, from (50, 10) to (20, 60), so it runs
        // the full width from 10 to 50.
        p.block(10, 50, 10, 10, 0x001F);
    }
    {
        Picture& p = add("fillTriangle colours widened with their sign").pixels;
        triangle(p, 100, 100, 110, 100, 105, 108, 0xFFE0);
        triangle(p, 130, 100, 140, 100, 135, 108, 0x007F);
    }
    add("fillTriangle on one row").pixels.block(90, 120, 150, 150, 0x0007);
    add("fillTriangle off the screen").noTraffic = true;
    // Only the corner (250, 190) is off the screen, so the triangle is not dismissed, and its
    // spans go past column 219 and row 175.
    triangle(add("fillTriangle cut at the edges").pixels, 200, 150, 60, 175, 250, 190, 0x003F);

    // View offset (10.5, 3.25): x 80 -> 69, y 20 -> 16, y 30 -> 26, y 40 -> 36.
    {
        // Each position is the one in the next case less the offset, rounded down: 80 - 10.5 =
        // 69.5 gives 69 and 40 - 3.25 = 36.75 gives 36. Sizes and radii do not change.
        Picture& p = add("SFixed overloads in view coordinates").pixels;
        p.set(69, 16, RED);
        p.run(69, 26, 5, GREEN);
        column(p, 79, 26, 4, BLUE);
        outline(p, 89, 26, 6, 4, YELLOW);
        p.block(109, 111, 26, 27, CYAN);
        circle(p, 129, 36, 5, MAGENTA);
        disc(p, 159, 36, 5, WHITE);
        line(p, 9, 56, 29, 66, ORANGE);
    }
    {
        // The same shapes with no offset applied, so the pair shows that only the coordinate
        // system differs.
        Picture& p = add("SFixed overloads in screen coordinates").pixels;
        p.set(80, 20, RED);
        p.run(80, 30, 5, GREEN);
        column(p, 90, 30, 4, BLUE);
        outline(p, 100, 30, 6, 4, YELLOW);
        p.block(120, 122, 30, 31, CYAN);
        circle(p, 140, 40, 5, MAGENTA);
        disc(p, 170, 40, 5, WHITE);
        line(p, 20, 60, 40, 70, ORANGE);
    }
    // Starting at -1 puts the last column at 1; rounding toward zero would start at 0 and reach
    // column 2.
    add("x = -0.5 floors to -1").pixels.block(0, 1, 100, 100, GREEN);
    return s;
}

} // namespace display_check
