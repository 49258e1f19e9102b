#pragma once
#include "board/board.hpp"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace emu {

// What a debugger goes back with: machine snapshots, one taken every
// kInterval instructions the program executes under the debugger, at most
// kCapacity of them (the oldest go first), so that going back N
// instructions costs restoring one and executing at most kInterval again;
// and the edges of the inputs on the way (the buttons the board was given,
// the debugger's masking of interrupts while it steps), where they came, so
// that a stretch executed again sees them as the first run did. A
// position counts the instructions executed since the debugger attached; a
// snapshot at position p holds the machine before instruction p.
class ExecutionHistory {
public:
    static constexpr uint64_t kInterval = 1'000'000;
    static constexpr size_t kCapacity = 32;

    // A moment of the run: the instructions executed, the cycle, the time
    // (which alone goes on while the chip is held in reset). Later moments
    // compare greater.
    struct Point {
        uint64_t position, cycle, ns;
        auto operator<=>(const Point&) const = default;
        // At the start of instruction `position` at `cycle`, after any edge
        // given at that cycle.
        static Point start(uint64_t position, uint64_t cycle) { return {position, cycle, UINT64_MAX}; }
        // At the start of instruction `position`, whatever its cycle.
        static Point before(uint64_t position) { return start(position, UINT64_MAX); }
    };
    struct Edge {
        enum class Input : uint8_t { Button, InterruptMask };
        Point at;
        Input input;
        Button button; // of a Button edge
        bool on;       // the button pressed, the interrupts masked
    };
    struct Snapshot {
        uint64_t position;
        std::vector<uint8_t> bytes;
        uint64_t firstEdge; // the number of the first edge recorded after it
    };

    // A snapshot is due before the instruction at this position.
    bool due(uint64_t position) const { return position >= nextAt_; }
    void add(uint64_t position, std::vector<uint8_t> bytes);
    // The latest snapshot at or before position; null when there is none.
    const Snapshot* atOrBefore(uint64_t position) const;
    // The snapshot before the given one, in time; null for the oldest.
    const Snapshot* before(const Snapshot& snapshot) const;
    // The next snapshot after the given one; null for the latest.
    const Snapshot* after(const Snapshot& snapshot) const;
    const Snapshot* oldest() const { return snapshots_.empty() ? nullptr : &snapshots_.front(); }

    // An edge of an input, after every one recorded so far. Edges
    // are numbered in the order they come; those before the oldest snapshot
    // are not kept.
    void record(const Edge& edge);
    // Edge number n; null when it has not been recorded (yet).
    const Edge* edge(uint64_t n) const;

    // The machine changed at `at` other than by executing (a debugger's
    // write): the snapshots from its position on and the edges after it no
    // longer lead to it, and a snapshot is due at once.
    void changedAt(Point at);
    void clear();
    size_t bytes() const;

private:
    void forgetEdgesBeforeOldest();

    std::vector<Snapshot> snapshots_; // by position
    std::deque<Edge> edges_;          // in the order they came
    uint64_t firstEdge_ = 0;          // the number of edges_.front()
    uint64_t nextAt_ = 0;
};

} // namespace emu
