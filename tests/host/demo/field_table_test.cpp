#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "demo/field_table.hpp"

namespace {

int squaredDistance(int row, int column) { return (column - 256) * (column - 256) + row * row; }

int entry(int row, int column) { return uc_vimble::bin()[row * uc_vimble::columns + column]; }

TEST(FieldTable, EveryEntryFollowsTheFalloffRule) {
    for (int r = 0; r < uc_vimble::rows; ++r)
        for (int c = 0; c < uc_vimble::columns; ++c) {
            const double q = std::nearbyint(260.0 * 1024.0 / (1024.0 + squaredDistance(r, c)));
            ASSERT_EQ(entry(r, c), std::max(0, int(q) - 5)) << "row " << r << " column " << c;
        }
}

TEST(FieldTable, LandmarkValues) {
    struct Case {
        int row, column, value;
    } const cases[] = {
        {0, 256, 255},      {1, 256, 255},      {0, 257, 255},     {0, 255, 255},     // d² ≤ 1
        {1, 257, 254},      {2, 257, 254},      {1, 254, 254},                        // d² 2 … 5
        {0, 256 + 31, 129}, {0, 256 + 32, 125},                                       // 128 lies between
        {0, 256 - 53, 64},  {0, 256 + 199, 2},  {0, 256 + 200, 1}, {0, 256 - 217, 1}, // d² 39937 … 47381
        {0, 256 - 218, 0},  {255, 0, 0},        {255, 511, 0},                        // d² ≥ 47385
    };
    for (const Case& c : cases)
        EXPECT_EQ(entry(c.row, c.column), c.value) << "row " << c.row << " column " << c.column;
}

TEST(FieldTable, SymmetricAboutTheCentreColumnAndNeverRisingWithDistance) {
    for (int r = 0; r < uc_vimble::rows; ++r) {
        for (int k = 1; k < 256; ++k) ASSERT_EQ(entry(r, 256 + k), entry(r, 256 - k)) << "row " << r;
        for (int c = 257; c < uc_vimble::columns; ++c) ASSERT_LE(entry(r, c), entry(r, c - 1)) << "row " << r;
        if (r == 0) continue;
        for (int c = 0; c < uc_vimble::columns; ++c) ASSERT_LE(entry(r, c), entry(r - 1, c)) << "row " << r;
    }
}

} // namespace
