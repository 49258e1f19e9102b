#include "debug/execution_history.hpp"

#include <algorithm>

namespace emu {

void ExecutionHistory::add(uint64_t position, std::vector<uint8_t> bytes) {
    while (!snapshots_.empty() && snapshots_.back().position >= position) snapshots_.pop_back();
    snapshots_.push_back({position, std::move(bytes)});
    if (snapshots_.size() > kCapacity) snapshots_.erase(snapshots_.begin());
    nextAt_ = position + kInterval;
}

const ExecutionHistory::Snapshot* ExecutionHistory::atOrBefore(uint64_t position) const {
    const auto after = std::upper_bound(snapshots_.begin(), snapshots_.end(), position,
                                        [](uint64_t p, const Snapshot& s) { return p < s.position; });
    return after == snapshots_.begin() ? nullptr : &*(after - 1);
}

const ExecutionHistory::Snapshot* ExecutionHistory::before(const Snapshot& snapshot) const {
    const size_t index = size_t(&snapshot - &snapshots_.front());
    return index == 0 ? nullptr : &snapshots_[index - 1];
}

const ExecutionHistory::Snapshot* ExecutionHistory::after(const Snapshot& snapshot) const {
    const size_t index = size_t(&snapshot - &snapshots_.front());
    return index + 1 >= snapshots_.size() ? nullptr : &snapshots_[index + 1];
}

void ExecutionHistory::changedAt(uint64_t position) {
    while (!snapshots_.empty() && snapshots_.back().position >= position) snapshots_.pop_back();
    nextAt_ = position;
}

void ExecutionHistory::clear() {
    snapshots_.clear();
    nextAt_ = 0;
}

size_t ExecutionHistory::bytes() const {
    size_t total = 0;
    for (const Snapshot& s : snapshots_) total += s.bytes.size();
    return total;
}

} // namespace emu
