#pragma once
// The GDB remote serial protocol without a socket: packets in, replies out,
// over a Target.
#include "debug/gdb_target.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace emu::gdb {

// The largest packet taken (and announced in qSupported); a longer one is
// dropped with an error reply. A memory read answers at most half of it.
constexpr size_t kMaxPacket = 16384;

// Answers packets, one at a time.
class Protocol {
public:
    explicit Protocol(Target& target) : target_(target) {}

    // The reply to one packet (its payload between '$' and '#'), or nothing
    // when the packet resumed the target (the reply is the stop reply, later)
    // or killed it. An unknown packet gets the empty reply, a malformed one
    // an error.
    std::optional<std::string> handle(std::string_view packet);
    static std::string stopReply(const StopEvent& event);

    bool noAckMode() const { return noAck_; }
    bool ended() const { return ended_; } // detached or killed

private:
    std::optional<std::string> handleQuery(std::string_view packet);
    std::optional<std::string> handleV(std::string_view packet);
    std::string readRegisters();
    std::string writeRegisters(std::string_view hex);
    std::string readMemory(std::string_view args);
    std::string writeMemory(std::string_view args, bool binary);
    std::string point(std::string_view args, bool insert);
    std::string transfer(std::string_view args);
    std::string crc(std::string_view args);

    Target& target_;
    bool noAck_ = false;
    bool extended_ = false; // `target extended-remote`: run and kill restart the chip
    bool ended_ = false;
};

// The framing: "$payload#checksum", the '+' and '-' acknowledgements, and
// the Ctrl-C byte; feeds whole packets to the Protocol.
class Session {
public:
    explicit Session(Target& target) : protocol_(target), target_(target) {}

    // Takes bytes from the debugger; returns the bytes to send back.
    std::string receive(std::string_view bytes);
    // The target stopped after a resume: the bytes of the stop reply.
    std::string stopped(const StopEvent& event);

    bool running() const { return running_; }
    bool ended() const { return protocol_.ended(); }

    static std::string frame(std::string_view payload);

private:
    void packet(std::string& out);

    Protocol protocol_;
    Target& target_;
    enum class State { Idle, Payload, Checksum1, Checksum2 } state_ = State::Idle;
    std::string payload_;
    bool overflow_ = false;
    unsigned checksum_ = 0;
    int received_ = 0; // the checksum's first digit, shifted; negative when not hex
    bool running_ = false;
};

} // namespace emu::gdb
