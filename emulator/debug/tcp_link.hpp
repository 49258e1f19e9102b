#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace emu {

// A port that cannot be listened on; what() is the one line to show.
struct ListenError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One debugger's TCP connection on 127.0.0.1:port, polled without blocking
// (or waiting at most a given time), so that a front-end loop can drive it.
class TcpLink {
public:
    explicit TcpLink(uint16_t port); // throws ListenError
    ~TcpLink();
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;

    // Accepts the debugger when it connects, then reads what it sent;
    // waits up to timeoutMs for something to happen. "" when nothing came.
    std::string poll(int timeoutMs);
    void send(std::string_view bytes);
    bool connected() const { return client_ >= 0; }
    bool closed() const { return closed_; } // the debugger has gone

private:
    int listener_ = -1;
    int client_ = -1;
    bool closed_ = false;
};

} // namespace emu
