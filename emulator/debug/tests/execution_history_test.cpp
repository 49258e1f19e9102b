// The snapshots kept for going back: one per interval, a bounded number,
// and none past a change the execution did not make; the buttons' edges
// with the stretch they came in.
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
    history.changedAt({2 * kInterval, 0, 0});
    EXPECT_TRUE(history.due(2 * kInterval)); // at once
    EXPECT_EQ(history.atOrBefore(4 * kInterval)->position, kInterval);
    history.add(2 * kInterval + 5, {9});
    EXPECT_EQ(history.atOrBefore(4 * kInterval)->bytes, std::vector<uint8_t>{9});
}

TEST(ExecutionHistory, EdgesAreNumberedInTheirStretchAndGoWithWhatTheyFollow) {
    using Point = ExecutionHistory::Point;
    const auto edgeAt = [](uint64_t position, uint64_t cycle, bool pressed) {
        return ExecutionHistory::Edge{{position, cycle, cycle * 20}, ExecutionHistory::Edge::Input::Button, Button::B,
                                      pressed};
    };
    ExecutionHistory history;
    history.record(edgeAt(0, 5, true)); // before any snapshot: nothing goes back to it
    EXPECT_EQ(history.edge(0), nullptr);
    history.add(10, {1});
    history.record(edgeAt(20, 300, true));
    history.record(edgeAt(30, 400, false));
    history.add(kInterval, {2});
    history.record(edgeAt(kInterval + 5, 9000, true));
    const uint64_t first = history.oldest()->firstEdge;
    EXPECT_EQ(history.after(*history.oldest())->firstEdge, first + 2);
    for (uint64_t n = first; n < first + 3; ++n) ASSERT_NE(history.edge(n), nullptr);
    EXPECT_EQ(history.edge(first + 1)->at.position, 30u);
    EXPECT_FALSE(history.edge(first + 1)->on);
    EXPECT_EQ(history.edge(first + 3), nullptr);

    // A change between the two edges of the first stretch: the later one
    // and the second snapshot no longer happen; the numbers go on from there.
    history.changedAt({25, 350, 7000});
    EXPECT_EQ(history.after(*history.oldest()), nullptr);
    EXPECT_NE(history.edge(first), nullptr);
    EXPECT_EQ(history.edge(first + 1), nullptr);
    history.record(edgeAt(26, 360, false));
    EXPECT_EQ(history.edge(first + 1)->at, (Point{26, 360, 7200}));

    // The edges of a stretch go when its snapshot is the oldest no longer.
    for (uint64_t i = 1; i <= ExecutionHistory::kCapacity; ++i) history.add(i * kInterval, {uint8_t(i)});
    EXPECT_EQ(history.edge(first), nullptr);
    EXPECT_EQ(history.edge(first + 1), nullptr);
    EXPECT_EQ(history.oldest()->firstEdge, first + 2);

    // Points in time order: the position, then the cycle, then the time.
    EXPECT_LT((Point{5, 900, 0}), (Point{6, 100, 0}));
    EXPECT_LT((Point{5, 100, 900}), (Point{5, 101, 0}));
    EXPECT_LT((Point{5, 100, 900}), Point::start(5, 100));
    EXPECT_LT(Point::start(5, 100), Point::before(5));
}

} // namespace
} // namespace emu
