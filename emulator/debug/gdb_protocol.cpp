/*
 * Turns the debugger's byte stream into calls on a Target and the results into framed replies.
 * Session::receive() gathers a payload, checks its sum and hands it to Protocol::handle(), which
 * picks the action by the first character and passes the q and v families on. A handler returns
 * text to be framed at once, or nothing when no reply is due yet; after a resume, the stop reply
 * comes later through Session::stopped(). Session tracks that wait in running_, which also decides
 * whether a Ctrl-C byte counts. Numbers such as addresses and lengths are plain hex, while
 * register values travel as bytes in target order, so the two need different parsers.
 */
#include "debug/gdb_protocol.hpp"

#include <charconv>
#include <cstdio>
#include <vector>

namespace emu::gdb {

namespace {
constexpr const char* kHexDigits = "0123456789abcdef";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A whole field of hex digits that fits in 32 bits.
bool parseHex(std::string_view text, uint32_t& value) {
    // Parsing into 64 bits lets a value such as 100000000 be read and then refused by the range
    // test instead of being cut to 0. The end test refuses trailing characters, and value is left
    // alone on failure.
    uint64_t wide = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), wide, 16);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || wide > 0xFFFFFFFF)
        return false;
    value = uint32_t(wide);
    return true;
}

// "ADDRESS,LENGTH" (the part before `end`, when given, of args).
bool parseRange(std::string_view args, uint32_t& address, uint32_t& length) {
    const size_t comma = args.find(',');
    return comma != std::string_view::npos && parseHex(args.substr(0, comma), address) &&
           parseHex(args.substr(comma + 1), length);
}

bool decodeHex(std::string_view hex, std::vector<uint8_t>& bytes) {
    // Two digits make a byte, so an odd count is malformed; empty text is valid and gives no
    // bytes.
    if (hex.size() % 2) return false;
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(uint8_t(hi << 4 | lo));
    }
    return true;
}

// The binary data of X and vFlashWrite: '}' escapes the next byte (xor 0x20).
bool decodeBinary(std::string_view data, std::vector<uint8_t>& bytes) {
    bytes.clear();
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '}') {
            bytes.push_back(uint8_t(data[i]));
            continue;
        }
        // Steps to the escaped byte; a '}' with nothing after it is malformed. The pair '}' and
        // 0x03 gives 0x23, which is '#', a byte that could not appear raw because it ends the
        // packet.
        if (++i == data.size()) return false;
        bytes.push_back(uint8_t(data[i] ^ 0x20));
    }
    return true;
}

void appendHexByte(std::string& out, uint8_t byte) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 15];
}

void appendHexWord(std::string& out, uint32_t value) { // target byte order
    // Lowest byte first: 0x08001234 becomes "34120008".
    for (unsigned i = 0; i < 4; ++i) appendHexByte(out, uint8_t(value >> (8 * i)));
}

bool parseHexWord(std::string_view hex, uint32_t& value) {
    std::vector<uint8_t> bytes;
    // The inverse of appendHexWord(). Exactly 8 digits are required, so the four indexed bytes
    // below exist.
    if (hex.size() != 8 || !decodeHex(hex, bytes)) return false;
    value =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

std::string hexText(std::string_view text) {
    std::string out;
    for (char c : text) appendHexByte(out, uint8_t(c));
    return out;
}

const std::string kError = "E01";
const std::string kOk = "OK";
} // namespace

std::string Protocol::stopReply(const StopEvent& event) {
    char text[48];
    // The order of the tests sets the priority: an exit hides the other flags, and the start of
    // the history hides a watchpoint. The code is masked to 8 bits to keep it at two digits, so
    // exit status 256 is reported as "W00".
    if (event.exited) {
        std::snprintf(text, sizeof text, "W%02x", event.code & 0xFF);
    } else if (event.historyStart) {
        std::snprintf(text, sizeof text, "T%02xreplaylog:begin;", event.code & 0xFF);
    } else if (event.watch) {
        const char* name = event.watchKind == PointKind::ReadWatch     ? "rwatch"
                           : event.watchKind == PointKind::AccessWatch ? "awatch"
                                                                       : "watch";
        std::snprintf(text, sizeof text, "T%02x%s:%x;", event.code & 0xFF, name, event.watchAddress);
    } else {
        std::snprintf(text, sizeof text, "S%02x", event.code & 0xFF);
    }
    return text;
}

std::optional<std::string> Protocol::handle(std::string_view packet) {
    // Must come first: packet[0] and substr(1) below need at least one character.
    if (packet.empty()) return std::string();
    const std::string_view args = packet.substr(1);
    switch (packet[0]) {
    case '?':
        return stopReply(target_.lastStop());
    case 'g':
        return readRegisters();
    case 'G':
        return writeRegisters(args);
    case 'p': {
        uint32_t n;
        // The register number is hex, so "pf" reads register 15, the pc. The range test keeps
        // numbers of 21 and up from reaching the target.
        if (!parseHex(args, n) || n >= kRegisterCount) return kError;
        std::string out;
        appendHexWord(out, target_.readRegister(n));
        return out;
    }
    case 'P': {
        const size_t eq = args.find('=');
        uint32_t n, value;
        // The number before '=' is plain hex but the value after it is in target byte order, hence
        // the two parsers. Both are checked before the register is written.
        if (eq == std::string_view::npos || !parseHex(args.substr(0, eq), n) || n >= kRegisterCount ||
            !parseHexWord(args.substr(eq + 1), value))
            return kError;
        target_.writeRegister(n, value);
        return kOk;
    }
    case 'm':
        return readMemory(args);
    case 'M':
        return writeMemory(args, false);
    case 'X':
        return writeMemory(args, true);
    case 'c':
    case 's':
    case 'C':
    case 'S': {
        // c [ADDR], s [ADDR], C SIG[;ADDR], S SIG[;ADDR]; the signal is not
        // delivered (there are none on this target).
        std::string_view where = args;
        if (packet[0] == 'C' || packet[0] == 'S') {
            // Skips the signal: "C05;8001000" leaves "8001000" in where, and "C05" alone leaves it
            // empty, which resumes at the current pc.
            const size_t semicolon = args.find(';');
            where = semicolon == std::string_view::npos ? std::string_view() : args.substr(semicolon + 1);
        }
        if (!where.empty()) {
            uint32_t pc;
            if (!parseHex(where, pc)) return kError;
            // The pc has to be set before resume(), and a malformed address returns above without
            // letting the program run.
            target_.writeRegister(15, pc);
        }
        target_.resume({packet[0] == 's' || packet[0] == 'S'});
        return std::nullopt;
    }
    case 'b': // bs, bc: backwards
        if (args != "s" && args != "c") return std::string();
        // The two zeros are an empty stepping range; the last field selects going backwards.
        target_.resume({args == "s", 0, 0, true});
        return std::nullopt;
    case 'Z':
    case 'z':
        return point(args, packet[0] == 'Z');
    case 'D':
        target_.detach();
        // Once ended_ is set the owner of the session can drop it; the OK is still returned so
        // that it can be sent first.
        ended_ = true;
        return kOk;
    case 'k':
        if (extended_) {
            target_.restart();
            return std::nullopt;
        }
        target_.kill();
        // With ended_ set, Session::packet() does not take the missing reply for a resumed
        // program.
        ended_ = true;
        return std::nullopt;
    case '!':
        extended_ = true;
        return kOk;
    case 'R':
        if (!extended_) return std::string();
        target_.restart();
        return std::nullopt;
    case 'H':
    case 'T':
        return kOk; // one thread
    case 'q':
        return handleQuery(packet);
    case 'Q':
        if (packet == "QStartNoAckMode") {
            noAck_ = true;
            return kOk;
        }
        return std::string();
    case 'v':
        return handleV(packet);
    default:
        return std::string();
    }
}

std::optional<std::string> Protocol::handleQuery(std::string_view packet) {
    if (packet.starts_with("qSupported")) {
        char size[16];
        // kMaxPacket is 16384, so this announces "PacketSize=4000".
        std::snprintf(size, sizeof size, "%zx", kMaxPacket); // the protocol's figures are hex
        return std::string("PacketSize=") + size +
               ";qXfer:features:read+;qXfer:memory-map:read+;QStartNoAckMode+;vContSupported+;"
                                "ReverseStep+;ReverseContinue+";
    }
    if (packet.starts_with("qCRC:")) return crc(packet.substr(5));
    if (packet.starts_with("qXfer:")) return transfer(packet.substr(6));
    if (packet == "qAttached") return std::string("1");
    if (packet == "qC") return std::string("QC1");
    if (packet == "qfThreadInfo") return std::string("m1");
    if (packet == "qsThreadInfo") return std::string("l");
    if (packet.starts_with("qRcmd,")) {
        std::vector<uint8_t> command;
        // The command text arrives as hex digits, and any output goes back the same way through
        // hexText(). Empty output is answered with OK, because an empty reply would mean an
        // unknown packet.
        if (!decodeHex(packet.substr(6), command)) return kError;
        const std::string output =
            target_.monitor(std::string_view(reinterpret_cast<const char*>(command.data()), command.size()));
        return output.empty() ? kOk : hexText(output);
    }
    return std::string();
}

std::optional<std::string> Protocol::handleV(std::string_view packet) {
    if (packet == "vCont?") return std::string("vCont;c;C;s;S;r");
    if (packet.starts_with("vCont;")) {
        // All-stop with one thread: the first action is the one to do.
        std::string_view action = packet.substr(6);
        // Cuts at the next action or at a thread id, whichever is nearer: "r8000100,8000108:1;c"
        // gives "r8000100,8000108". When neither is found both are npos and the whole text stays.
        action = action.substr(0, std::min(action.find(';'), action.find(':')));
        Target::Resume how;
        if (action.starts_with('r')) {
            // The two numbers of an r action are start and end addresses, not address and length;
            // parseRange() only splits at the comma.
            if (!parseRange(action.substr(1), how.from, how.to)) return kError;
            how.step = true;
        } else if (action == "s" || action.starts_with('S')) {
            how.step = true;
        } else if (action != "c" && !action.starts_with('C')) {
            return kError;
        }
        target_.resume(how);
        return std::nullopt;
    }
    if (packet.starts_with("vFlashErase:")) {
        uint32_t address, length;
        if (!parseRange(packet.substr(12), address, length)) return kError;
        return target_.eraseFlash(address, length) ? kOk : kError;
    }
    if (packet.starts_with("vFlashWrite:")) {
        const std::string_view args = packet.substr(12);
        const size_t colon = args.find(':');
        uint32_t address;
        std::vector<uint8_t> bytes;
        if (colon == std::string_view::npos || !parseHex(args.substr(0, colon), address) ||
            !decodeBinary(args.substr(colon + 1), bytes))
            return kError;
        return target_.writeFlash(address, bytes) ? kOk : kError;
    }
    // Each vFlashWrite has already been passed to the target, so nothing is held back here to
    // finish.
    if (packet == "vFlashDone") return kOk;
    if (packet.starts_with("vKill")) {
        if (extended_) {
            target_.restart();
            return kOk;
        }
        target_.kill();
        ended_ = true;
        return kOk;
    }
    if (packet.starts_with("vRun;")) {
        if (!extended_) return std::string();
        target_.restart();
        // Unlike the other resuming packets this one is answered at once, with the target's last
        // stop, as the chip is left halted by the restart.
        return stopReply(target_.lastStop());
    }
    return std::string(); // vMustReplyEmpty and everything unknown
}

std::string Protocol::readRegisters() {
    std::string out;
    for (unsigned n = 0; n < kRegisterCount; ++n) appendHexWord(out, target_.readRegister(n));
    return out;
}

std::string Protocol::writeRegisters(std::string_view hex) {
    // Requires all 21 registers, 168 digits; a shorter set is refused, not applied in part.
    if (hex.size() != 8 * kRegisterCount) return kError;
    uint32_t values[kRegisterCount];
    for (unsigned n = 0; n < kRegisterCount; ++n)
        if (!parseHexWord(hex.substr(8 * n, 8), values[n])) return kError;
    // Writing starts only after every value has been decoded, so a bad digit in the last one
    // leaves all registers as they were.
    for (unsigned n = 0; n < kRegisterCount; ++n) target_.writeRegister(n, values[n]);
    return kOk;
}

// A read stops at the first address that does not answer, and after as
// many bytes as a reply holds; GDB takes the bytes before it and asks again.
std::string Protocol::readMemory(std::string_view args) {
    uint32_t address, length;
    if (!parseRange(args, address, length)) return kError;
    std::string out;
    // Each byte takes two digits, so a reply holds at most 8192 of them. Reading one at a time
    // finds the exact address where the answers end.
    for (uint32_t i = 0; i < std::min<uint32_t>(length, kMaxPacket / 2); ++i) {
        uint8_t byte;
        if (!target_.readMemory(address + i, {&byte, 1})) break;
        appendHexByte(out, byte);
    }
    // Nothing read is an error only if something was asked for; a length of 0 gives an empty
    // reply.
    return out.empty() && length ? kError : out;
}

std::string Protocol::writeMemory(std::string_view args, bool binary) {
    // The first colon ends the header; later ones may be part of binary data.
    const size_t colon = args.find(':');
    uint32_t address, length;
    std::vector<uint8_t> bytes;
    if (colon == std::string_view::npos || !parseRange(args.substr(0, colon), address, length)) return kError;
    const std::string_view data = args.substr(colon + 1);
    // The length is compared after decoding, since escapes make binary data longer on the wire
    // than in memory.
    if (!(binary ? decodeBinary(data, bytes) : decodeHex(data, bytes)) || bytes.size() != length)
        return kError;
    return target_.writeMemory(address, bytes) ? kOk : kError;
}

// qCRC:ADDRESS,LENGTH: GDB's CRC-32 (polynomial 0x04c11db7, most
// significant bit first, starting from all ones, not inverted at the end)
// of the memory, for compare-sections.
std::string Protocol::crc(std::string_view args) {
    uint32_t address, length;
    if (!parseRange(args, address, length)) return kError;
    uint32_t crc = 0xFFFFFFFF;
    for (uint32_t i = 0; i < length; ++i) {
        uint8_t byte;
        // A gap in the memory fails the whole request, as a sum over part of the range would not
        // match anything. A length of 0 gives "Cffffffff".
        if (!target_.readMemory(address + i, {&byte, 1})) return kError;
        // The byte enters at the top, and the eight shifts below bring each of its bits to bit 31,
        // where it decides whether the polynomial is applied.
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000 ? crc << 1 ^ 0x04C11DB7 : crc << 1;
    }
    char text[12];
    std::snprintf(text, sizeof text, "C%08x", crc);
    return text;
}

// Z/z TYPE,ADDRESS,KIND (KIND: the breakpoint's size or the watched length).
std::string Protocol::point(std::string_view args, bool insert) {
    if (args.size() < 2 || args[0] < '0' || args[0] > '4' || args[1] != ',') return kError;
    // Relies on PointKind listing its values in the protocol's order: "1,8000100,2" becomes
    // Hardware, and '4' becomes AccessWatch.
    const auto kind = PointKind(args[0] - '0');
    std::string_view range = args.substr(2);
    range = range.substr(0, range.find(';')); // conditions and commands are not supported
    uint32_t address, length;
    if (!parseRange(range, address, length)) return kError;
    const bool done =
        insert ? target_.insertPoint(kind, address, length) : target_.removePoint(kind, address, length);
    return done ? kOk : kError;
}

// qXfer:OBJECT:read:ANNEX:OFFSET,LENGTH
std::string Protocol::transfer(std::string_view args) {
    std::string document;
    std::string_view rest;
    if (args.starts_with("features:read:target.xml:")) {
        document = target_.targetDescription();
        // 25 is the length of the prefix just matched, as 17 is below; each must change along with
        // its text.
        rest = args.substr(25);
    } else if (args.starts_with("memory-map:read::")) {
        document = target_.memoryMap();
        rest = args.substr(17);
    } else {
        return std::string();
    }
    uint32_t offset, length;
    if (!parseRange(rest, offset, length)) return kError;
    // An offset at or past the end means the document is finished. The test also protects
    // substr(), which throws for a start beyond the end.
    if (offset >= document.size()) return "l";
    const std::string part = document.substr(offset, std::min<size_t>(length, kMaxPacket / 2));
    // 'm' tells the debugger to ask again, 'l' that this is the last part. A document of 10000
    // bytes read with a large length goes out as 8192 bytes with 'm', then 1808 with 'l'.
    return (offset + part.size() < document.size() ? "m" : "l") + part;
}

std::string Session::frame(std::string_view payload) {
    std::string out = "$";
    unsigned sum = 0;
    for (char c : payload) {
        // These characters have a meaning in the framing ('*' marks a run length), so they go out
        // as '}' and the byte xor 0x20. The sum covers the bytes as sent, escapes included: "OK"
        // becomes "$OK#9a".
        if (c == '$' || c == '#' || c == '}' || c == '*') {
            out += '}';
            sum += '}';
            c = char(c ^ 0x20);
        }
        out += c;
        sum += uint8_t(c);
    }
    out += '#';
    appendHexByte(out, uint8_t(sum));
    return out;
}

std::string Session::receive(std::string_view bytes) {
    std::string out;
    // The state lives in members, so a packet may be split over several calls, and one call may
    // hold several packets.
    for (const char c : bytes) {
        switch (state_) {
        case State::Idle:
            if (c == '$') {
                state_ = State::Payload;
                payload_.clear();
                overflow_ = false;
                // Ctrl-C is looked for only between packets; inside a payload the byte 0x03 is
                // data, and with the program halted it is ignored.
                checksum_ = 0;
            } else if (c == '\x03' && running_) {
                target_.interrupt();
            }
            break; // acknowledgements and stray bytes
        case State::Payload:
            if (c == '#') {
                state_ = State::Checksum1;
            } else if (c == '$') { // a new start: the debugger gave up on this packet
                payload_.clear();
                overflow_ = false;
                checksum_ = 0;
            } else {
                // Counts the raw byte before any unescaping, and goes on past the size limit, so
                // that an oversized packet can still be acknowledged and then answered with an
                // error.
                checksum_ += uint8_t(c);
                if (payload_.size() < kMaxPacket)
                    payload_ += c;
                else
                    overflow_ = true;
            }
            break;
        case State::Checksum1:
            // A character that is not hex gives -1, shifted to -16, and the sign is tested with
            // the second digit. For "9a" this holds 0x90.
            received_ = hexValue(c) << 4;
            state_ = State::Checksum2;
            break;
        case State::Checksum2:
            state_ = State::Idle;
            if (received_ < 0 || hexValue(c) < 0 || unsigned(received_ | hexValue(c)) != (checksum_ & 0xFF)) {
                // The '-' asks the debugger to send the packet again; its payload is not handled.
                if (!protocol_.noAckMode()) out += '-';
                break;
            }
            // Comes before packet() so that the acknowledgement precedes the reply, and so that
            // QStartNoAckMode, which changes the mode, is still acknowledged itself.
            if (!protocol_.noAckMode()) out += '+';
            packet(out);
            break;
        }
    }
    return out;
}

void Session::packet(std::string& out) {
    // The payload was cut at kMaxPacket, so it must not be carried out.
    if (overflow_) {
        out += frame(kError);
        return;
    }
    const std::optional<std::string> reply = protocol_.handle(payload_);
    if (reply)
        out += frame(*reply);
    else if (!protocol_.ended())
        running_ = true;
}

std::string Session::stopped(const StopEvent& event) {
    // From here a Ctrl-C byte is ignored until the next packet that resumes.
    running_ = false;
    return frame(Protocol::stopReply(event));
}

} // namespace emu::gdb
