/*
 * Keeps snapshots in order of arrival and counts their bytes: push() drops the oldest when over
 * budget, pop() gives back the newest.
 */
#include "window/rewind_buffer.hpp"

namespace emu {

void RewindBuffer::push(uint64_t ns, std::vector<uint8_t> snapshot) {
    bytes_ += snapshot.size();
    snapshots_.push_back({ns, std::move(snapshot)});
    lastNs_ = ns;
    // The newest snapshot stays even if it alone exceeds the budget.
    while (bytes_ > budget_ && snapshots_.size() > 1) {
        bytes_ -= snapshots_.front().bytes.size();
        snapshots_.pop_front();
    }
}

std::optional<std::vector<uint8_t>> RewindBuffer::pop() {
    if (snapshots_.empty()) return std::nullopt;
    Entry last = std::move(snapshots_.back());
    snapshots_.pop_back();
    bytes_ -= last.bytes.size();
    lastNs_ = last.ns;
    return std::move(last.bytes);
}

} // namespace emu
