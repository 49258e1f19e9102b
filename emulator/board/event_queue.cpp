/*
 * Runs due actions in time order and erases an owner's pending ones.
 */
#include "board/event_queue.hpp"

namespace emu {

void EventQueue::takeDue(uint64_t ns) {
    while (!entries_.empty() && entries_.begin()->first <= ns) {
        // Extracting first lets the action schedule or drop events without destroying itself.
        const Action action = std::move(entries_.extract(entries_.begin()).mapped().action);
        action();
    }
}

void EventQueue::drop(Owner owner) {
    std::erase_if(entries_, [&](const auto& entry) { return entry.second.owner == owner; });
}

} // namespace emu
