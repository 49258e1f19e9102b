#pragma once
#include "debug/board_target.hpp"
#include "debug/gdb_protocol.hpp"
#include "debug/tcp_link.hpp"

namespace emu {

// A GDB server for the board: the TCP link, the protocol session and the
// run control, driven by the front end's loop through service().
class GdbStub {
public:
    GdbStub(Board& board, ObserverList& observers, uint16_t port); // throws ListenError

    // One turn of a front-end loop: serves what the debugger sent (waiting
    // up to waitMs for it while the program is halted), then, while the
    // debugger lets the program run, runs it towards emulated time ns for at
    // most one slice. Returns at once when the session has ended.
    void service(uint64_t ns, int waitMs);
    // Runs to emulated time ns or until the session ends (a front end
    // without a window).
    void runUntil(uint64_t ns);

    bool halted() const { return !target_.running(); }
    // The debugger has detached, killed the program or gone away.
    bool ended() const { return session_.ended() || link_.closed(); }
    bool killed() const { return target_.killed(); }

private:
    Board& board_;
    BoardTarget target_;
    gdb::Session session_;
    TcpLink link_;
};

} // namespace emu
