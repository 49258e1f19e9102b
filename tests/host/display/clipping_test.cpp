/*
 * Two tables drive the tests of the clipping arithmetic on a 220 by 176 screen: one cuts a run
 * along one axis, the other cuts a line at both axes. Each test hands a table row to the function
 * and compares the result, looking at the position or end points only when something stays
 * visible.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "display/clipping.hpp"

using up_nivra::up_mode::clipLine;
using up_nivra::up_mode::Line;
using up_nivra::up_mode::visibleRun;

namespace {

struct RunCase {
    int32_t start, length, limit;
    int32_t first, visible; // visible 0: nothing drawn
};

constexpr int32_t maxLong = std::numeric_limits<int32_t>::max();
constexpr int32_t minLong = std::numeric_limits<int32_t>::min();

// The limit rows guard the sum of start and length: 100 + maxLong does not fit in 32 bits, yet 220
// - 100 = 120 pixels must remain. minLong + maxLong is -1, which ends before the screen.
constexpr RunCase runCases[] = {
    {-10, 15, 220, 0, 5},    // starts left of the screen
    {210, 50, 220, 210, 10}, // runs past the right edge
    {-5, 500, 220, 0, 220},  // covers the whole row
    {0, 220, 220, 0, 220},
    {219, 1, 220, 219, 1},
    {220, 1, 220, 0, 0},  // starts just past the edge
    {-10, 10, 220, 0, 0}, // ends just before the screen
    {5, 0, 220, 0, 0},
    {5, -3, 220, 0, 0},
    {-3, 4, 176, 0, 1}, // a column from above the top
    {170, 20, 176, 170, 6},
    {100, maxLong, 220, 100, 120}, // the end does not overflow
    {minLong, maxLong, 220, 0, 0},
    {minLong, -1, 220, 0, 0},
};

} // namespace

TEST(VisibleRun, IsTheIntersectionWithTheScreen) {
    for (const RunCase& c : runCases) {
        const auto run = visibleRun(c.start, c.length, c.limit);
        SCOPED_TRACE(testing::Message() << "start " << c.start << " length " << c.length);
        EXPECT_EQ(run.length, c.visible);
        if (c.visible > 0) {
            EXPECT_EQ(run.first, c.first);
        }
    }
}

namespace {

struct LineCase {
    const char* name;
    Line in;
    bool visible;
    Line out;
};

// Cuts drop the fraction: from (200,100) to (260,130), x = 219 gives y = 100 + 19 * 30 / 60 =
// 109.5, stored as 109. Lines that get cut come back with their left end first, while one wholly
// on the screen keeps its order.
const LineCase lineCases[] = {
    {"on the screen, kept as given", {10, 5, 3, 1}, true, {10, 5, 3, 1}},
    {"past the right edge", {200, 100, 260, 130}, true, {200, 100, 219, 109}},
    {"through the top-left corner", {-10, -5, 10, 5}, true, {0, 0, 10, 5}},
    {"reversed, past the right edge", {260, 130, 200, 100}, true, {200, 100, 219, 109}},
    {"past the bottom edge", {10, 170, 20, 190}, true, {10, 170, 12, 175}},
    {"upwards through the top edge", {20, 10, 10, -10}, true, {15, 0, 20, 10}},
    {"left of the screen", {-20, 5, -1, 50}, false, {}},
    {"right of the screen", {220, 5, 300, 50}, false, {}},
    {"above the screen", {5, -20, 50, -1}, false, {}},
    {"below the screen", {5, 176, 50, 300}, false, {}},
    {"vertical above the screen", {5, -30, 5, -2}, false, {}},
    {"vertical through the whole screen", {7, -100, 7, 400}, true, {7, 0, 7, 175}},
};

} // namespace

TEST(ClipLine, CutsOnceInXThenInY) {
    for (const LineCase& c : lineCases) {
        SCOPED_TRACE(c.name);
        // clipLine changes its argument in place, so it works on a copy of the table row.
        Line l = c.in;
        ASSERT_EQ(clipLine(l, 220, 176), c.visible);
        if (c.visible) {
            EXPECT_EQ(l.x0, c.out.x0);
            EXPECT_EQ(l.y0, c.out.y0);
            EXPECT_EQ(l.x1, c.out.x1);
            EXPECT_EQ(l.y1, c.out.y1);
        }
    }
}
