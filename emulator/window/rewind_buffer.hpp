#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace emu {

// The machine's recent past for rewinding: snapshots taken at a steady
// interval of emulated time, the oldest dropped once they hold more than a
// budget of bytes.
class RewindBuffer {
public:
    RewindBuffer(uint64_t intervalNs, size_t budgetBytes) : interval_(intervalNs), budget_(budgetBytes) {}

    // Whether a snapshot is due at emulated time `ns`.
    bool due(uint64_t ns) const { return snapshots_.empty() || ns >= lastNs_ + interval_; }
    void push(uint64_t ns, std::vector<uint8_t> snapshot);
    // The newest snapshot, taken out; none when empty. The next one is due
    // an interval after the time it was taken.
    std::optional<std::vector<uint8_t>> pop();
    void clear() {
        snapshots_.clear();
        bytes_ = 0;
    }

    size_t count() const { return snapshots_.size(); }
    size_t bytes() const { return bytes_; }
    // Emulated time from the oldest snapshot kept to the newest.
    uint64_t spanNs() const { return snapshots_.empty() ? 0 : lastNs_ - snapshots_.front().ns; }

private:
    struct Entry {
        uint64_t ns;
        std::vector<uint8_t> bytes;
    };
    uint64_t interval_;
    size_t budget_;
    std::deque<Entry> snapshots_;
    size_t bytes_ = 0;
    uint64_t lastNs_ = 0;
};

} // namespace emu
