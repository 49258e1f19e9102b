/*
 * Serves one TCP client at a time and keeps further ones on a side list until they leave. poll
 * drives it: it waits on the listener, the client and the refused sockets together, reads at most
 * one chunk from the client, and accepts a newcomer last. A connection found dead while sending is
 * closed at once and remembered in lost_, so that the next poll can report it.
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
#include <utility>

namespace emu {

namespace {
// Sends all of bytes; false once the peer has gone.
bool sendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        // The kernel may take only part of the bytes, hence the loop. Without MSG_NOSIGNAL,
        // writing to a closed connection would raise SIGPIPE, which by default ends the process.
        const ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}
} // namespace

TcpLink::TcpLink(uint16_t port, std::string refusal) : refusal_(std::move(refusal)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw ListenError(std::string("cannot open a socket: ") + std::strerror(errno));
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ||
        ::listen(listener_, 4) < 0) {
        // Read before close, which may change errno. The socket is closed by hand because the
        // destructor does not run when a constructor throws.
        const std::string reason = std::strerror(errno);
        ::close(listener_);
        throw ListenError("--gdb " + std::to_string(port) +
                          ": cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + reason);
    }
}

TcpLink::~TcpLink() {
    hangUp();
    for (const Refused& r : refused_) ::close(r.socket);
    ::close(listener_);
}

TcpLink::Input TcpLink::poll(int timeoutMs) {
    // The order matters: the listener is entry 0 and the client, if any, entry 1, which is where
    // its events are looked up below.
    std::vector<pollfd> watched{{listener_, POLLIN, 0}};
    if (connected()) watched.push_back({client_, POLLIN, 0});
    for (const Refused& r : refused_) watched.push_back({r.socket, POLLIN, 0});
    Input input;
    input.dropped = std::exchange(lost_, false);
    if (::poll(watched.data(), watched.size(), timeoutMs) <= 0) return input;
    // More entries than listener and client means there are refused sockets. This has to be tested
    // before the read below, where hangUp can change what connected() says.
    if (watched.size() > (connected() ? 2u : 1u)) serveRefused();
    if (connected() && watched[1].revents) {
        char buffer[4096];
        const ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
        if (n > 0) {
            input.bytes.assign(buffer, size_t(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            hangUp();
            input.dropped = true;
        }
    }
    // Comes after the read, so a newcomer arriving as the old client leaves is taken as the client
    // and not refused.
    if (watched[0].revents) accept();
    return input;
}

void TcpLink::accept() {
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) return;
    if (connected()) {
        refused_.push_back({socket, false});
        return;
    }
    const int yes = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    client_ = socket;
}

// A refused client gets the refusal in answer to its first packet; the
// connection is closed once it has gone, so that it reads the answer.
void TcpLink::serveRefused() {
    std::erase_if(refused_, [&](Refused& r) {
        pollfd one{r.socket, POLLIN, 0};
        if (::poll(&one, 1, 0) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::recv(r.socket, buffer, sizeof buffer, 0);
        if (n <= 0) {
            ::close(r.socket);
            return true;
        }
        // A lone '+' holds no '$' and gets no answer. Later packets are read and dropped until the
        // client closes.
        if (!r.answered && std::string_view(buffer, size_t(n)).find('$') != std::string_view::npos) {
            sendAll(r.socket, refusal_);
            ::shutdown(r.socket, SHUT_WR);
            r.answered = true;
        }
        return false;
    });
}

void TcpLink::send(std::string_view bytes) {
    if (connected() && !sendAll(client_, bytes)) {
        hangUp();
        lost_ = true;
    }
}

void TcpLink::hangUp() {
    if (!connected()) return;
    ::close(client_);
    client_ = -1;
}

} // namespace emu
