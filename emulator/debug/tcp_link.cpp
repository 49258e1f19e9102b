/*
 * Carries bytes between one debugger and the emulator over a local TCP connection. The constructor
 * opens the listening socket; poll() waits on it until a client is accepted, and from then on
 * reads from that client. Once the peer closes or a transfer fails, closed_ stays set, and both
 * poll() and send() do nothing more.
 */
#include "debug/tcp_link.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace emu {

TcpLink::TcpLink(uint16_t port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw ListenError(std::string("cannot open a socket: ") + std::strerror(errno));
    // Lets the port be bound again while connections of an earlier run still linger in the system.
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ||
        ::listen(listener_, 1) < 0) {
        // Saved first, because close() may overwrite errno. The socket is closed by hand since a
        // throwing constructor runs no destructor.
        const std::string reason = std::strerror(errno);
        ::close(listener_);
        throw ListenError("--gdb " + std::to_string(port) +
                          ": cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + reason);
    }
}

TcpLink::~TcpLink() {
    if (client_ >= 0) ::close(client_);
    ::close(listener_);
}

std::string TcpLink::poll(int timeoutMs) {
    if (closed_) return {};
    pollfd watched{connected() ? client_ : listener_, POLLIN, 0};
    if (::poll(&watched, 1, timeoutMs) <= 0) return {};
    if (!connected()) {
        client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client_ >= 0) {
            const int yes = 1;
            ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        }
        // Data already sent by the new client is read by the next call.
        return {};
    }
    char buffer[4096];
    const ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
    if (n <= 0) {
        // A result of 0 means the peer closed; an interrupted or not yet ready read is simply
        // tried again on the next poll.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return {};
        closed_ = true;
        return {};
    }
    return std::string(buffer, size_t(n));
}

void TcpLink::send(std::string_view bytes) {
    while (!bytes.empty() && !closed_) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which by
        // default ends the process.
        const ssize_t n = ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closed_ = true;
            return;
        }
        // send() may take only part of the bytes; the loop sends the rest.
        bytes.remove_prefix(size_t(n));
    }
}

} // namespace emu
