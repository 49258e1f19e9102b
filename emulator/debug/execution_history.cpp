/*
 * Keeps two lists in time order: machine snapshots, and the numbered input edges needed to run
 * forward from them. Adding a snapshot drops the oldest once the list is full, a change to the
 * machine drops the newest, and both then trim the edges through one helper.
 */
#include "debug/execution_history.hpp"

#include <algorithm>

namespace emu {

void ExecutionHistory::add(uint64_t position, std::vector<uint8_t> bytes) {
    while (!snapshots_.empty() && snapshots_.back().position >= position) snapshots_.pop_back();
    // The third value is the number the next recorded edge will get: with firstEdge_ 5 and 3 edges
    // kept, 8.
    snapshots_.push_back({position, std::move(bytes), firstEdge_ + edges_.size()});
    if (snapshots_.size() > kCapacity) snapshots_.erase(snapshots_.begin());
    forgetEdgesBeforeOldest();
    nextAt_ = position + kInterval;
}

const ExecutionHistory::Snapshot* ExecutionHistory::atOrBefore(uint64_t position) const {
    const auto after = std::upper_bound(snapshots_.begin(), snapshots_.end(), position,
                                        [](uint64_t p, const Snapshot& s) { return p < s.position; });
    return after == snapshots_.begin() ? nullptr : &*(after - 1);
}

const ExecutionHistory::Snapshot* ExecutionHistory::before(const Snapshot& snapshot) const {
    // The index comes from the address, so the argument must be an element of snapshots_, not a
    // copy.
    const size_t index = size_t(&snapshot - &snapshots_.front());
    return index == 0 ? nullptr : &snapshots_[index - 1];
}

const ExecutionHistory::Snapshot* ExecutionHistory::after(const Snapshot& snapshot) const {
    const size_t index = size_t(&snapshot - &snapshots_.front());
    return index + 1 >= snapshots_.size() ? nullptr : &snapshots_[index + 1];
}

void ExecutionHistory::record(const Edge& edge) {
    edges_.push_back(edge);
    forgetEdgesBeforeOldest();
}

const ExecutionHistory::Edge* ExecutionHistory::edge(uint64_t n) const {
    // Testing n first keeps the unsigned subtraction from wrapping for a forgotten edge.
    return n >= firstEdge_ && n - firstEdge_ < edges_.size() ? &edges_[n - firstEdge_] : nullptr;
}

void ExecutionHistory::changedAt(Point at) {
    while (!snapshots_.empty() && snapshots_.back().position >= at.position) snapshots_.pop_back();
    while (!edges_.empty() && edges_.back().at > at) edges_.pop_back();
    forgetEdgesBeforeOldest();
    nextAt_ = at.position;
}

void ExecutionHistory::forgetEdgesBeforeOldest() {
    // With no snapshot left no edge is of use, so the limit lies past the last one.
    const uint64_t kept = snapshots_.empty() ? firstEdge_ + edges_.size() : snapshots_.front().firstEdge;
    while (firstEdge_ < kept && !edges_.empty()) {
        edges_.pop_front();
        ++firstEdge_;
    }
}

void ExecutionHistory::clear() {
    snapshots_.clear();
    // Numbering runs on, so numbers given out before do not name new edges.
    firstEdge_ += edges_.size();
    edges_.clear();
    nextAt_ = 0;
}

size_t ExecutionHistory::bytes() const {
    size_t total = 0;
    for (const Snapshot& s : snapshots_) total += s.bytes.size();
    return total;
}

} // namespace emu
