#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace emu {

// The machine snapshots a debugger goes back to: one taken every kInterval
// instructions the program executes under the debugger, at most kCapacity
// of them (the oldest go first), so that going back N instructions costs
// restoring one and executing at most kInterval again. A position counts
// the instructions executed since the debugger attached; a snapshot at
// position p holds the machine before instruction p.
class ExecutionHistory {
public:
    static constexpr uint64_t kInterval = 1'000'000;
    static constexpr size_t kCapacity = 32;

    struct Snapshot {
        uint64_t position;
        std::vector<uint8_t> bytes;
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
    // The machine changed at position other than by executing (a debugger's
    // write): the snapshots from there on no longer lead to it, and one is
    // due at once.
    void changedAt(uint64_t position);
    void clear();
    size_t bytes() const;

private:
    std::vector<Snapshot> snapshots_; // by position
    uint64_t nextAt_ = 0;
};

} // namespace emu
