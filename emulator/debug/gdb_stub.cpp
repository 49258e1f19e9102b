#include "debug/gdb_stub.hpp"

#include <algorithm>

namespace emu {

namespace {
// A running program is run in slices of this much emulated time, so that a
// Ctrl-C is seen within a few real milliseconds.
constexpr uint64_t kSliceNs = 2'000'000;

std::string refusal(const std::string& why) { return std::string("+").append(gdb::Session::frame("E." + why)); }
} // namespace

GdbStub::GdbStub(Board& board, ButtonHolds& holds, EventQueue& events, ObserverList& observers, uint16_t port)
    : board_(board), events_(events), target_(board, holds, events, observers),
      link_(port, refusal("console-emu: another debugger is connected")) {}

void GdbStub::service(uint64_t ns, int waitMs) {
    if (killed()) return;
    const TcpLink::Input input = link_.poll(target_.running() ? 0 : waitMs);
    if (input.dropped && attached()) {
        session_.reset();
        target_.release();
    }
    if (attached() || input.bytes.find('$') != std::string::npos) {
        // The debugger attaches with its first packet: a port probe that
        // connects and closes leaves the program alone.
        if (!attached()) {
            if (target_.protection()) {
                link_.send(refusal(std::string("console-emu: the image's ") + target_.protection() +
                                   " at 0x2FC shuts off debug access"));
                link_.hangUp();
                return;
            }
            session_.emplace(target_);
            target_.attach();
        }
        link_.send(session_->receive(input.bytes));
        if (session_->ended() || target_.protection()) hangUp();
    }
    if (!target_.running() || killed()) return;
    const std::optional<gdb::StopEvent> stop = target_.run(std::min(ns, board_.nanos() + kSliceNs));
    if (stop && attached() && session_->running()) link_.send(session_->stopped(*stop));
}

void GdbStub::hangUp() {
    session_.reset();
    link_.hangUp();
    if (!killed()) target_.release();
}

void GdbStub::runUntil(uint64_t ns) {
    const auto beforeNext = [&] { return board_.nanos() < std::min(ns, events_.nextNs()); };
    while (!killed() &&
           (attached() ? halted() || beforeNext() : !board_.stopped() && (halted() || beforeNext())))
        service(ns, 100);
}

} // namespace emu
