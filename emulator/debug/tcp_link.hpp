#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

// A port that cannot be listened on; what() is the one line to show.
struct ListenError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A debugger's TCP connection on 127.0.0.1:port, polled without blocking
// (or waiting at most a given time), so that a front-end loop can drive it.
// The port stays open: when the debugger goes, the next one is taken. A
// client that connects while another is served gets `refusal` in answer to
// its first packet, and is closed when it goes.
class TcpLink {
public:
    TcpLink(uint16_t port, std::string refusal); // throws ListenError
    ~TcpLink();
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;

    // What happened during one poll: the debugger served went away (after
    // the bytes it sent last), or it sent bytes.
    struct Input {
        bool dropped = false;
        std::string bytes;
    };
    // Waits up to timeoutMs for something to happen.
    Input poll(int timeoutMs);
    void send(std::string_view bytes);
    // Closes the connection of the debugger served (a refusal of its own).
    void hangUp();
    bool connected() const { return client_ >= 0; }

private:
    void accept();
    void serveRefused();

    std::string refusal_;
    int listener_ = -1;
    int client_ = -1;
    bool lost_ = false; // a send found the debugger gone; the next poll says so
    struct Refused {
        int socket;
        bool answered;
    };
    std::vector<Refused> refused_; // connections answered with the refusal once they send a packet
};

} // namespace emu
