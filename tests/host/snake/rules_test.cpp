// The snake's rules on its grid of cells: a step's crash into the frame
// or the body, the tail's cell that a step may enter, and food on any free
// cell, the last one left among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "snake/grid.hpp"
#include "snake/rules.hpp"

namespace {

using board::cellAt;

constexpr long kColumns = board::columns, kRows = board::rows, kCells = board::cells;

struct Field {
    std::array<signed char, kCells> covered{};
    Field& cover(std::initializer_list<long> cells) {
        for (long cell : cells) covered[std::size_t(cell)] = 1;
        return *this;
    }
};

TEST(SnakeRules, AStepEntersTheNextCellOrCrashes) {
    // A snake of four cells in a square, its head at (5, 6) and its tail at
    // (5, 5), right above the head.
    Field square;
    square.cover({cellAt(5, 5), cellAt(6, 5), cellAt(6, 6), cellAt(5, 6)});
    const long head = cellAt(5, 6), tail = cellAt(5, 5);
    // Nothing covered: only the frame stops a step.
    Field empty;
    struct Case {
        const char* what;
        const Field& field;
        long from, dx, dy, tail;
        bool tailLeaves;
        long expected;
    };
    const Case cases[] = {
        {"into a free cell", square, head, -1, 0, tail, true, cellAt(4, 6)},
        {"down into a free cell", square, head, 0, 1, tail, true, cellAt(5, 7)},
        {"into the cell the tail leaves", square, head, 0, -1, tail, true, tail},
        {"into the tail's cell while growing", square, head, 0, -1, tail, false, -1},
        {"into the body", square, head, 1, 0, tail, true, -1},
        {"left out of the first column", empty, cellAt(0, 7), -1, 0, -1, true, -1},
        {"right out of the last column", empty, cellAt(kColumns - 1, 7), 1, 0, -1, true, -1},
        {"up out of the first row", empty, cellAt(9, 0), 0, -1, -1, true, -1},
        {"down out of the last row", empty, cellAt(9, kRows - 1), 0, 1, -1, true, -1},
        {"right out of the last cell", empty, kCells - 1, 1, 0, -1, true, -1},
        {"left out of the first cell", empty, 0, -1, 0, -1, true, -1},
        {"along the last column", empty, cellAt(kColumns - 1, 7), 0, 1, -1, true, cellAt(kColumns - 1, 8)},
        {"along the first row", empty, cellAt(0, 0), 1, 0, -1, true, cellAt(1, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::stepTo(c.field.covered.data(), c.from, c.dx, c.dy, c.tail, c.tailLeaves), c.expected)
            << c.what;
}

// A draw that gives `next` and records what it was asked for; the shared
// generator draws from no empty range.
long next = 0, askedMin = -1, askedMax = -1;
long recordingDraw(long min, long max) {
    if (max <= min) ADD_FAILURE() << "a draw from " << min << " to " << max << " - 1";
    askedMin = min;
    askedMax = max;
    return next;
}

// The cells that food lands on over every number the rule may draw.
std::vector<long> everyFoodCell(const Field& field, long length, long growth) {
    next = 0;
    askedMin = askedMax = -1;
    std::vector<long> cells{rules::foodCell(field.covered.data(), length, growth, recordingDraw)};
    for (next = askedMin + 1; next < askedMax; ++next)
        cells.push_back(rules::foodCell(field.covered.data(), length, growth, recordingDraw));
    return cells;
}

std::vector<long> freeCells(const Field& field) {
    std::vector<long> cells;
    for (long cell = 0; cell < kCells; ++cell)
        if (field.covered[std::size_t(cell)] == 0) cells.push_back(cell);
    return cells;
}

TEST(SnakeRules, FoodLandsOnEachFreeCellForOneDrawEach) {
    struct Case {
        const char* what;
        Field field;
        long length;
    };
    std::vector<Case> cases;
    cases.push_back({"a snake of three", Field().cover({cellAt(11, 10), cellAt(12, 10), cellAt(13, 10)}), 3});
    // The first and the last cell of the field free.
    Field ends;
    for (long cell = 1; cell < kCells - 1; ++cell) ends.covered[std::size_t(cell)] = 1;
    cases.push_back({"the first and the last cell free", ends, kCells - 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<long> cells = everyFoodCell(c.field, c.length, 0);
        EXPECT_EQ(askedMin, 0);
        std::sort(cells.begin(), cells.end());
        EXPECT_EQ(cells, freeCells(c.field)) << "each free cell once";
    }
}

TEST(SnakeRules, FoodLandsOnTheLastFreeCell) {
    for (long last : {kCells - 1, 0L, cellAt(13, 10)}) {
        Field field;
        field.covered.fill(1);
        field.covered[std::size_t(last)] = 0;
        EXPECT_EQ(everyFoodCell(field, kCells - 1, 0), std::vector<long>{last}) << "free cell " << last;
    }
}

TEST(SnakeRules, NoFoodWhenTheGrownSnakeFillsTheField) {
    Field three = Field().cover({cellAt(11, 10), cellAt(12, 10), cellAt(13, 10)});
    next = 0;
    EXPECT_EQ(rules::foodCell(three.covered.data(), 3, kCells - 3, recordingDraw), -1);
    EXPECT_NE(rules::foodCell(three.covered.data(), 3, kCells - 4, recordingDraw), -1) << "one cell left";
}

} // namespace
