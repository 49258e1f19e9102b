// The rewind buffer: a snapshot due every interval, the newest out first,
// the oldest dropped beyond the budget.
#include "window/rewind_buffer.hpp"

#include <gtest/gtest.h>

namespace emu {
namespace {

std::vector<uint8_t> snapshotOf(uint8_t tag, size_t size = 100) { return std::vector<uint8_t>(size, tag); }

TEST(RewindBuffer, DueEveryIntervalNewestFirstOldestDroppedBeyondTheBudget) {
    RewindBuffer buffer(200, 350);
    EXPECT_TRUE(buffer.due(0));
    buffer.push(0, snapshotOf(0));
    EXPECT_FALSE(buffer.due(199));
    EXPECT_TRUE(buffer.due(200));
    for (uint8_t i = 1; i <= 4; ++i) buffer.push(200 * i, snapshotOf(i));
    EXPECT_EQ(buffer.count(), 3u); // 300 bytes of 350
    EXPECT_EQ(buffer.bytes(), 300u);
    EXPECT_EQ(buffer.spanNs(), 400u);
    EXPECT_EQ(buffer.pop(), snapshotOf(4));
    // Back at 800, where it was taken: the next one is due an interval on.
    EXPECT_FALSE(buffer.due(999));
    EXPECT_TRUE(buffer.due(1000));
    EXPECT_EQ(buffer.pop(), snapshotOf(3));
    EXPECT_EQ(buffer.pop(), snapshotOf(2));
    EXPECT_EQ(buffer.pop(), std::nullopt);
    EXPECT_EQ(buffer.bytes(), 0u);
}

// One snapshot larger than the budget is kept: a rewind always has one.
TEST(RewindBuffer, KeepsTheNewestEvenAboveTheBudget) {
    RewindBuffer buffer(1, 50);
    buffer.push(0, snapshotOf(1));
    buffer.push(1, snapshotOf(2));
    EXPECT_EQ(buffer.count(), 1u);
    EXPECT_EQ(buffer.pop(), snapshotOf(2));
}

} // namespace
} // namespace emu
