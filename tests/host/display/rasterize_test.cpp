/*
 * The line, circle, disc and triangle walks are run without a display: each reports pixels or runs
 * to callbacks, and a Screen records them with the display's clipping. Small helpers do this for
 * one shape and return the Screen. The tests then compare its pixels, plot order or run count with
 * hand-worked values, with the separately computed shape_rules, or with exact geometry. Lines are
 * clipped before the walk, triangles get the screen size as an argument, and circles and discs are
 * walked whole and cut only by the Screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "display/clipping.hpp"
#include "display/rasterize.hpp"
#include "shape_rules.hpp"

using namespace up_nivra::up_mode;

namespace {

constexpr int32_t screenWidth = 220;
constexpr int32_t screenHeight = 176;

using Pixel = std::pair<int32_t, int32_t>;
using Pixels = std::set<Pixel>;

// The pixels a screen shows after a walk, with the clipping of the screen's
// primitives: single pixels outside are dropped, runs are cut to the edges.
struct Screen {
    Pixels pixels;
    std::vector<Pixel> plotted; // every plot call, in order
    // Counts every hline and vline call, even one that is empty or off the screen, so zero means
    // that the walk asked for no run at all.
    int runs = 0;

    void plot(int32_t x, int32_t y) {
        plotted.push_back({x, y});
        // A negative coordinate becomes a huge unsigned number (-1 turns into 4294967295), so one
        // comparison rejects both sides of the range.
        if (static_cast<uint32_t>(x) < screenWidth && static_cast<uint32_t>(y) < screenHeight) {
            pixels.insert({x, y});
        }
    }
    void hline(int32_t x, int32_t y, int32_t w) {
        ++runs;
        if (y < 0 || y >= screenHeight) {
            return;
        }
        // A width of zero or less gives a run of length 0, so the loop adds nothing.
        const Run run = visibleRun(x, w, screenWidth);
        for (int32_t i = 0; i < run.length; ++i) {
            pixels.insert({run.first + i, y});
        }
    }
    void vline(int32_t x, int32_t y, int32_t h) {
        ++runs;
        if (x < 0 || x >= screenWidth) {
            return;
        }
        const Run run = visibleRun(y, h, screenHeight);
        for (int32_t i = 0; i < run.length; ++i) {
            pixels.insert({x, run.first + i});
        }
    }

    // The callbacks hold a pointer to this Screen, so they may be used only while it exists in
    // place; the helpers below finish the walk before they return it.
    auto plotter() {
        return [this](int32_t x, int32_t y) { plot(x, y); };
    }
    auto hliner() {
        return [this](int32_t x, int32_t y, int32_t w) { hline(x, y, w); };
    }
    auto vliner() {
        return [this](int32_t x, int32_t y, int32_t h) { vline(x, y, h); };
    }
};

Screen line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Screen s;
    Line l{x0, y0, x1, y1};
    // A line that misses the screen leaves the Screen empty. Otherwise the walk sees the cut end
    // points, so the first plotted pixel can differ from the caller's first point.
    if (clipLine(l, screenWidth, screenHeight)) {
        walkLine(l, s.plotter(), s.hliner(), s.vliner());
    }
    return s;
}

Screen circle(int32_t x, int32_t y, int32_t r) {
    Screen s;
    // Nothing is clipped beforehand, so plotted also keeps points off the screen while pixels does
    // not.
    walkCircle(x, y, r, s.plotter());
    return s;
}

Screen disc(int32_t x, int32_t y, int32_t r) {
    Screen s;
    walkDisc(x, y, r, s.hliner());
    return s;
}

Screen triangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Screen s;
    walkTriangle(x0, y0, x1, y1, x2, y2, screenWidth, screenHeight, s.hliner());
    return s;
}

// Keeps order and duplicates, because the result is compared with the sequence of plot calls and
// not with a set.
std::vector<Pixel> ruled(const std::vector<shape_rules::Point>& points) {
    std::vector<Pixel> pixels;
    for (const shape_rules::Point& p : points) pixels.push_back({p.x, p.y});
    return pixels;
}

// The pixels of the rule's rows, cut to the screen.
Pixels ruled(const std::vector<shape_rules::Span>& rows) {
    Pixels pixels;
    // Both ends of a span belong to it. A span from -4 to 2 gives columns 0 to 2, and one whose
    // right end is less than its left gives nothing.
    for (const shape_rules::Span& r : rows)
        for (int32_t x = std::max(r.left, 0); x <= std::min(r.right, screenWidth - 1); ++x)
            if (r.y >= 0 && r.y < screenHeight) pixels.insert({x, r.y});
    return pixels;
}

Pixels onScreen(const std::vector<shape_rules::Point>& points) {
    Pixels pixels;
    for (const shape_rules::Point& p : points)
        if (p.x >= 0 && p.x < screenWidth && p.y >= 0 && p.y < screenHeight) pixels.insert({p.x, p.y});
    return pixels;
}

// Both ends are included: 5 to 20 is 16 pixels.
Pixels column(int32_t x, int32_t fromY, int32_t toY) {
    Pixels p;
    for (int32_t y = fromY; y <= toY; ++y) {
        p.insert({x, y});
    }
    return p;
}

Pixels row(int32_t y, int32_t fromX, int32_t toX) {
    Pixels p;
    for (int32_t x = fromX; x <= toX; ++x) {
        p.insert({x, y});
    }
    return p;
}

// Leftmost and rightmost pixel of every row.
std::map<int32_t, std::pair<int32_t, int32_t>> rowExtents(const Pixels& pixels) {
    std::map<int32_t, std::pair<int32_t, int32_t>> extents;
    for (auto [x, y] : pixels) {
        // The first pixel of a row creates the entry (x, x); later ones find it and only widen it.
        // Gaps inside a row don't show in the result, so tests that care about them count pixels
        // as well.
        auto [it, inserted] = extents.try_emplace(y, x, x);
        it->second.first = std::min(it->second.first, x);
        it->second.second = std::max(it->second.second, x);
    }
    return extents;
}

} // namespace

TEST(WalkLine, PlotsBresenhamStepsFromTheFirstEndPoint) {
    // The slope is 2 / 5, so the ideal heights 0, 0.4, 0.8, 1.2, 1.6 and 2 round to 0, 0, 1, 1, 2
    // and 2.
    const std::vector<Pixel> expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
    EXPECT_EQ(line(0, 0, 5, 2).plotted, expected);
}

TEST(WalkLine, StraightLinesAreSingleRunsInEitherDirection) {
    for (const auto& s : {line(10, 20, 10, 5), line(10, 5, 10, 20)}) {
        EXPECT_EQ(s.pixels, column(10, 5, 20));
        EXPECT_EQ(s.runs, 1);
        EXPECT_TRUE(s.plotted.empty());
    }
    EXPECT_EQ(line(30, 7, 12, 7).pixels, row(7, 12, 30));
    // A single point counts as a straight line too, and comes out as a run of length 1.
    const Screen dot = line(4, 4, 4, 4);
    EXPECT_EQ(dot.pixels, (Pixels{{4, 4}}));
    EXPECT_EQ(dot.runs, 1);
}

TEST(WalkLine, SlopedLinesFollowTheRuleIncludingTies) {
    // All end points are on the screen, so clipping leaves them and their order alone and the plot
    // sequence can be compared from the given first point. Several lines appear in both
    // directions, since a tie may fall differently when walked backwards.
    const std::array<std::array<int32_t, 4>, 15> lines = {{
        {0, 0, 7, 3},
        {7, 3, 0, 0},
        {0, 0, 3, 7},
        {3, 7, 0, 0},
        {0, 7, 7, 0},
        {5, 5, 0, 9},
        {0, 0, 6, 6},
        {20, 100, 219, 3},
        {100, 0, 101, 175},
        // ties: the ideal line passes halfway between two pixels
        {0, 0, 4, 2},
        {4, 2, 0, 0},
        {0, 0, 2, 4},
        {10, 4, 0, 9},
        {0, 0, 6, 3},
        {30, 50, 0, 35},
    }};
    for (const auto& [x0, y0, x1, y1] : lines) {
        SCOPED_TRACE(testing::Message() << "(" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ")");
        EXPECT_EQ(line(x0, y0, x1, y1).plotted, ruled(shape_rules::line(x0, y0, x1, y1)));
    }
    // The ideal line is at 0.5 for x = 1 and at 1.5 for x = 3; both ties go to the larger y here.
    EXPECT_EQ(line(0, 0, 4, 2).plotted, (std::vector<Pixel>{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
}

TEST(WalkLine, ClippedLineEndsAtTheScreenEdge) {
    const Screen s = line(200, 100, 260, 130);
    EXPECT_EQ(s.plotted.front(), (Pixel{200, 100}));
    EXPECT_EQ(s.plotted.back(), (Pixel{219, 109}));
    // The line is flatter than 45 degrees, so it has one pixel in each of the columns 200 to 219.
    EXPECT_EQ(s.pixels.size(), 20u);
    EXPECT_EQ(line(-10, -5, 10, 5).plotted.front(), (Pixel{0, 0}));
}

TEST(WalkCircle, OutlineTouchesTheRadiusOnBothAxesAndIsSymmetric) {
    const Pixels p = circle(100, 50, 3).pixels;
    // Pairs compare by x first, so this finds the horizontal extremes; the vertical ones need the
    // comparison by y below.
    const auto [minX, maxX] = std::minmax_element(p.begin(), p.end());
    EXPECT_EQ(minX->first, 97);
    EXPECT_EQ(maxX->first, 103);
    const auto [minY, maxY] = std::minmax_element(
        p.begin(), p.end(), [](const Pixel& a, const Pixel& b) { return a.second < b.second; });
    EXPECT_EQ(minY->second, 47);
    EXPECT_EQ(maxY->second, 53);
    for (int32_t r : {1, 3, 10, 37}) {
        SCOPED_TRACE(r);
        const Pixels outline = circle(100, 88, r).pixels;
        for (auto [x, y] : outline) {
            // Mirroring about the centre (100, 88) takes x to 2 * 100 - x and y to 2 * 88 - y, so
            // column 63 must have its partner at 137.
            EXPECT_TRUE(outline.count({200 - x, y}) && outline.count({x, 176 - y})) << x << "," << y;
            EXPECT_LT(std::abs(std::hypot(x - 100, y - 88) - r), 1.0) << x << "," << y;
        }
    }
}

TEST(WalkCircle, CircleAndDiscFollowTheMidpointRule) {
    // The radii run from degenerate ones to 87, which just fits: 88 + 87 = 175 is the last row.
    for (int32_t r : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 25, 37, 60, 87}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(circle(110, 88, r).pixels, onScreen(shape_rules::circle(110, 88, r)));
        EXPECT_EQ(disc(110, 88, r).pixels, ruled(shape_rules::disc(110, 88, r)));
    }
    // This circle crosses the left and bottom edges, and the disc after it the right and top
    // edges.
    EXPECT_EQ(circle(5, 170, 12).pixels, onScreen(shape_rules::circle(5, 170, 12)));
    EXPECT_EQ(disc(210, 8, 15).pixels, ruled(shape_rules::disc(210, 8, 15)));
}

TEST(WalkCircle, DegenerateRadiiPlotOnlyTheFourAxisPoints) {
    const Screen zero = circle(50, 60, 0);
    // All four axis points fall on the centre, so there are four plot calls but one pixel.
    EXPECT_EQ(zero.plotted.size(), 4u);
    EXPECT_EQ(zero.pixels, (Pixels{{50, 60}}));
    // A negative radius swaps opposite axis points, as in 60 + (-2) = 58, and adds no others.
    EXPECT_EQ(circle(50, 60, -2).pixels, (Pixels{{50, 58}, {50, 62}, {48, 60}, {52, 60}}));
}

TEST(WalkDisc, RowsReachOneColumnShortOfTheOutlineOnTheRight) {
    EXPECT_EQ(rowExtents(disc(100, 50, 3).pixels)[50], std::make_pair(97, 102));
    for (int32_t r : {1, 2, 3, 8, 25, 60}) {
        SCOPED_TRACE(r);
        const Pixels filled = disc(110, 88, r).pixels;
        const auto outline = rowExtents(circle(110, 88, r).pixels);
        const auto rows = rowExtents(filled);
        size_t expectedCount = 0;
        size_t wideRows = 0;
        for (const auto& [y, ends] : outline) {
            if (ends.first == ends.second) {
                // A row where the outline is a single pixel has an empty run.
                EXPECT_EQ(rows.count(y), 0u) << "row " << y;
                continue;
            }
            ASSERT_EQ(rows.count(y), 1u) << "row " << y;
            EXPECT_EQ(rows.at(y), std::make_pair(ends.first, ends.second - 1)) << "row " << y;
            // The run leaves out the outline's right column, so an outline from 97 to 103 adds 6
            // pixels.
            expectedCount += static_cast<size_t>(ends.second - ends.first);
            ++wideRows;
        }
        // Every outline row wider than one pixel was found above, so equal counts show that the
        // disc has no further rows.
        EXPECT_EQ(rows.size(), wideRows);
        EXPECT_EQ(filled.size(), expectedCount) << "rows have gaps";
    }
}

TEST(WalkDisc, RadiusZeroDrawsNothing) { EXPECT_TRUE(disc(100, 50, 0).pixels.empty()); }

TEST(WalkTriangle, FlatTopStartsWithTheFullTopRow) {
    const Pixels p = triangle(10, 10, 50, 10, 20, 60).pixels;
    const auto rows = rowExtents(p);
    EXPECT_EQ(rows.begin()->first, 10);
    EXPECT_EQ(rows.at(10), std::make_pair(10, 50));
    // The bottom corner comes out one column wide: the edge steps round down.
    EXPECT_EQ(rows.rbegin()->first, 60);
    EXPECT_EQ(rows.at(60), std::make_pair(19, 20));
}

TEST(WalkTriangle, CornersOnOneRowMakeOneRun) {
    const Screen s = triangle(40, 30, 5, 30, 20, 30);
    // Three corners on one row must give one run from the smallest to the largest x, not one for
    // each edge.
    EXPECT_EQ(s.runs, 1);
    EXPECT_EQ(s.pixels, row(30, 5, 40));
}

TEST(WalkTriangle, TriangleWhollyOffOneEdgeDrawsNothing) {
    // One triangle lies beyond each of the left, right, top and bottom edges. Since runs also
    // counts calls that clipping would discard, zero shows that the walk itself rejects them.
    for (const auto& s : {triangle(-1, 0, -5, 50, -30, 90), triangle(220, 0, 300, 50, 230, 9),
                          triangle(0, -1, 50, -5, 90, -30), triangle(0, 176, 50, 200, 90, 180)}) {
        EXPECT_EQ(s.runs, 0);
    }
}

// Triangles cut by the screen's edges, small and flat ones; those of the next
// test are held to the rule there.
TEST(WalkTriangle, RowsFollowTheEdgeRule) {
    const std::array<std::array<int32_t, 6>, 4> shapes = {{
        {200, 150, 60, 175, 250, 190},
        {100, 100, 110, 100, 105, 108},
        {-40, 30, 90, -20, 180, 160},
        {120, 150, 90, 150, 100, 150},
    }};
    for (const auto& t : shapes) {
        SCOPED_TRACE(testing::Message()
                     << t[0] << "," << t[1] << " " << t[2] << "," << t[3] << " " << t[4] << "," << t[5]);
        EXPECT_EQ(triangle(t[0], t[1], t[2], t[3], t[4], t[5]).pixels,
                  ruled(shape_rules::triangle({t[0], t[1]}, {t[2], t[3]}, {t[4], t[5]}, screenWidth,
                                              screenHeight)));
    }
}

TEST(WalkTriangle, FillsEachRowBetweenTheEdgesWhateverTheCornerOrder) {
    // These triangles lie wholly on the screen; the checks on rows below rely on it, since
    // clipping would move the ends away from the exact edges.
    const std::array<std::array<int32_t, 6>, 5> shapes = {{
        {10, 10, 50, 10, 20, 60},
        {100, 5, 30, 90, 200, 170},
        {0, 0, 219, 175, 0, 175},
        {60, 20, 61, 150, 59, 80},
        {150, 40, 10, 100, 210, 100},
    }};
    for (const auto& t : shapes) {
        SCOPED_TRACE(testing::Message()
                     << t[0] << "," << t[1] << " " << t[2] << "," << t[3] << " " << t[4] << "," << t[5]);
        const Pixels p = triangle(t[0], t[1], t[2], t[3], t[4], t[5]).pixels;
        EXPECT_EQ(p, ruled(shape_rules::triangle({t[0], t[1]}, {t[2], t[3]}, {t[4], t[5]}, screenWidth,
                                                 screenHeight)));
        // The same triangle with its corners in every order.
        std::array<int, 3> order = {0, 1, 2};
        // The order starts sorted and was already drawn as p, so the loop covers the other five.
        while (std::next_permutation(order.begin(), order.end())) {
            EXPECT_EQ(triangle(t[2 * order[0]], t[2 * order[0] + 1], t[2 * order[1]], t[2 * order[1] + 1],
                               t[2 * order[2]], t[2 * order[2] + 1])
                          .pixels,
                      p);
        }
        // Every row lies between the two exact edges, within the rounding of
        // the 16-bit edge steps.
        const auto rows = rowExtents(p);
        std::map<int32_t, int32_t> pixelsInRow;
        for (auto [x, y] : p) {
            ++pixelsInRow[y];
        }
        const int32_t top = std::min({t[1], t[3], t[5]}), bottom = std::max({t[1], t[3], t[5]});
        ASSERT_EQ(rows.begin()->first, top);
        ASSERT_EQ(rows.rbegin()->first, bottom);
        ASSERT_EQ(rows.size(), static_cast<size_t>(bottom - top + 1));
        for (const auto& [y, ends] : rows) {
            // The start values lie far outside the screen, so the first edge that meets the row
            // replaces both.
            double left = 1e9, right = -1e9;
            for (int e = 0; e < 3; ++e) {
                const double ax = t[2 * e], ay = t[2 * e + 1];
                // The remainder closes the outline: the edges run from corner 0 to 1, 1 to 2 and 2
                // to 0.
                const double bx = t[2 * ((e + 1) % 3)], by = t[2 * ((e + 1) % 3) + 1];
                // A level edge would divide by zero below, so it adds both of its ends, and only
                // on its own row.
                if (ay == by) {
                    if (ay == y) {
                        left = std::min({left, ax, bx});
                        right = std::max({right, ax, bx});
                    }
                } else if (std::min(ay, by) <= y && y <= std::max(ay, by)) {
                    // For the first shape at row 35, the edge from (50,10) to (20,60) gives 50 -
                    // 30 * 25 / 50 = 35 and the edge back to (10,10) gives 15, so the row should
                    // span about 15 to 35.
                    const double x = ax + (bx - ax) * (y - ay) / (by - ay);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
            EXPECT_LT(std::abs(ends.first - left), 2.0) << "row " << y;
            EXPECT_LT(std::abs(ends.second - right), 2.0) << "row " << y;
            // The ends alone would hide a hole, so the row's pixel count must equal its full
            // width.
            EXPECT_EQ(pixelsInRow[y], ends.second - ends.first + 1) << "gap in row " << y;
        }
    }
}
