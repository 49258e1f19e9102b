#pragma once
#include <cstdint>
#include <functional>
#include <map>

namespace emu {

// The run's scheduled events in time order, for everything that schedules
// any: the session's presses, shots, profile and trace windows, snapshots and
// recordings' frames, the debugger's releases of the buttons it pressed.
// Events of one time are taken in the order they were scheduled. The board
// runs no further than the next event, and the session takes it there.
class EventQueue {
public:
    enum class Owner : uint8_t { Session, Debugger };
    using Action = std::function<void()>;

    void at(uint64_t ns, Owner owner, Action action) { entries_.insert({ns, {owner, std::move(action)}}); }
    // When the next event is due; UINT64_MAX while none is scheduled.
    uint64_t nextNs() const { return entries_.empty() ? UINT64_MAX : entries_.begin()->first; }
    // Takes the events due by `ns`, in time order, each off the queue before
    // its action runs (which may schedule more).
    void takeDue(uint64_t ns);
    // Drops the events of `owner` not yet taken.
    void drop(Owner owner);

private:
    struct Entry {
        Owner owner;
        Action action;
    };
    std::multimap<uint64_t, Entry> entries_;
};

} // namespace emu
