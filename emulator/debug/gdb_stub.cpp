#include "debug/gdb_stub.hpp"

#include <algorithm>

namespace emu {

namespace {
// A running program is run in slices of this much emulated time, so that a
// Ctrl-C is seen within a few real milliseconds.
constexpr uint64_t kSliceNs = 2'000'000;
} // namespace

GdbStub::GdbStub(Board& board, ObserverList& observers, uint16_t port)
    : board_(board), target_(board, observers), session_(target_), link_(port) {}

void GdbStub::service(uint64_t ns, int waitMs) {
    if (ended()) return;
    const std::string received = link_.poll(target_.running() ? 0 : waitMs);
    if (!received.empty()) link_.send(session_.receive(received));
    if (ended()) {
        target_.release();
        return;
    }
    if (!session_.running()) return;
    if (const std::optional<gdb::StopEvent> stop = target_.run(std::min(ns, board_.nanos() + kSliceNs)))
        link_.send(session_.stopped(*stop));
}

void GdbStub::runUntil(uint64_t ns) {
    while (!ended() && (halted() || board_.nanos() < ns)) service(ns, 100);
}

} // namespace emu
