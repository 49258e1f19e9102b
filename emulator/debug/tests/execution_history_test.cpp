// The snapshots kept for going back: one per interval, a bounded number,
// and none past a change the execution did not make.
#include "debug/execution_history.hpp"

#include <gtest/gtest.h>

namespace emu {
namespace {

constexpr uint64_t kInterval = ExecutionHistory::kInterval;

TEST(ExecutionHistory, KeepsOneSnapshotPerIntervalUpToItsCapacity) {
    ExecutionHistory history;
    EXPECT_TRUE(history.due(0));
    const size_t taken = ExecutionHistory::kCapacity + 8;
    for (uint64_t i = 0; i < taken; ++i) {
        ASSERT_TRUE(history.due(i * kInterval));
        history.add(i * kInterval, std::vector<uint8_t>(100, uint8_t(i)));
        EXPECT_FALSE(history.due(i * kInterval + kInterval - 1));
    }
    EXPECT_EQ(history.bytes(), ExecutionHistory::kCapacity * 100);
    EXPECT_EQ(history.oldest()->position, (taken - ExecutionHistory::kCapacity) * kInterval);
    // Any position is at most one interval past the snapshot it goes back to.
    for (uint64_t position : {history.oldest()->position, 20 * kInterval + 1, 39 * kInterval + kInterval / 2}) {
        const ExecutionHistory::Snapshot* s = history.atOrBefore(position);
        ASSERT_NE(s, nullptr);
        EXPECT_LE(position - s->position, kInterval);
        EXPECT_EQ(history.after(*s) == nullptr, s->position == (taken - 1) * kInterval);
    }
    EXPECT_EQ(history.atOrBefore(history.oldest()->position - 1), nullptr);
    EXPECT_EQ(history.before(*history.oldest()), nullptr);
}

TEST(ExecutionHistory, AChangeDropsTheSnapshotsFromThereOn) {
    ExecutionHistory history;
    for (uint64_t i = 0; i < 5; ++i) history.add(i * kInterval, {uint8_t(i)});
    history.changedAt(2 * kInterval);
    EXPECT_TRUE(history.due(2 * kInterval)); // at once
    EXPECT_EQ(history.atOrBefore(4 * kInterval)->position, kInterval);
    history.add(2 * kInterval + 5, {9});
    EXPECT_EQ(history.atOrBefore(4 * kInterval)->bytes, std::vector<uint8_t>{9});
}

} // namespace
} // namespace emu
