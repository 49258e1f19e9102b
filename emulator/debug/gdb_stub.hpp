#pragma once
#include "debug/board_target.hpp"
#include "debug/gdb_protocol.hpp"
#include "debug/tcp_link.hpp"

#include <optional>

namespace emu {

// A GDB server for the board: the TCP link, the protocol session of the
// debugger connected and the run control, driven by the front end's loop
// through service(). The port stays open for the whole run: a debugger may
// detach or drop its connection (the program runs on) and one may attach
// again (the chip halts where it is); one at a time.
class GdbStub {
public:
    // The debugger holds buttons (`monitor press`) among `holds` and
    // schedules their releases in `events`.
    GdbStub(Board& board, ButtonHolds& holds, EventQueue& events, ObserverList& observers,
            uint16_t port); // throws ListenError

    // One turn of a front-end loop: serves what the debugger sent (waiting
    // up to waitMs for it while the program is halted), then, while the
    // program runs, runs it towards emulated time ns for at most one slice.
    void service(uint64_t ns, int waitMs);
    // Runs to emulated time ns, or to the next event when that is sooner,
    // until the program is killed, or, with no debugger attached, until it
    // faults or exits.
    void runUntil(uint64_t ns);

    bool halted() const { return !target_.running(); }
    // A debugger holds the session.
    bool attached() const { return session_.has_value(); }
    bool killed() const { return target_.killed(); }

private:
    void hangUp();

    Board& board_;
    EventQueue& events_;
    BoardTarget target_;
    std::optional<gdb::Session> session_;
    TcpLink link_;
};

} // namespace emu
