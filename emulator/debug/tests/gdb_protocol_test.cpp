// The protocol without a socket: replies to packets over a fake target, and
// the framing around them.
#include "debug/gdb_protocol.hpp"
#include "fake_target.hpp"

#include <gtest/gtest.h>

namespace emu::gdb::test {
namespace {

// One packet with its expected effects. An empty reply is a real answer, the protocol's way to say
// a packet is not supported, and differs from nullopt, where nothing is sent yet.
struct PacketCase {
    const char* name;
    std::string packet;
    std::optional<std::string> reply; // nullopt: the target was resumed or killed
    std::string logged;               // the target call made, if any
};

// GoogleTest finds this by argument lookup and prints the case's name on a failure instead of the
// struct's raw bytes.
void PrintTo(const PacketCase& c, std::ostream* os) { *os << c.name; }

class Packets : public ::testing::TestWithParam<PacketCase> {};

// Each case gets a new target and protocol, so the cases do not depend on their order. The values
// set here are the ones the table expects to read back: memory[0] and memory[1] answer at 0x100
// and 0x101. Only the last log entry is compared.
TEST_P(Packets, GetTheirReply) {
    FakeTarget target;
    target.registers[0] = 0x12345678;
    target.registers[kXpsr] = 0x01000000;
    target.memory[0] = 0xAB;
    target.memory[1] = 0xCD;
    Protocol protocol(target);
    const PacketCase& c = GetParam();
    EXPECT_EQ(protocol.handle(c.packet), c.reply);
    const std::string logged = target.log.empty() ? "" : target.log.back();
    EXPECT_EQ(logged, c.logged);
}

// Registers go out as eight hex digits, lowest byte first: 0x12345678 becomes 78563412 and the
// xPSR's 0x01000000 becomes 00000001. That makes 1 + 15 + 1 + 4 = 21 registers, so p10 (16) is the
// xPSR and p15 (21) is the first number past the end.
const std::string kRegisters = "78563412" + std::string(8 * 15, '0') + "00000001" + std::string(8 * 4, '0');

// Packet numbers are hex and logged ones decimal: 1c4 is 452 and the range 100,10a is 256-266. A
// read from 1ff returns the one byte that exists. In a qXfer reply `m` means more follows and `l`
// marks the last part; "<target>" is exactly the 8 bytes asked for first. The monitor texts are
// hex too, "reset" in and "did reset" with a newline out. In the escaped flash write, '}' followed
// by 0x03 stands for 0x03 ^ 0x20, a '#'; the literal is split so that the b is not read as part of
// the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Protocol, Packets,
    ::testing::Values(
        PacketCase{"stop_reason", "?", "S05", ""}, PacketCase{"registers", "g", kRegisters, ""},
        PacketCase{"one_register", "p10", "00000001", ""},
        PacketCase{"register_past_the_last", "p15", "E01", ""},
        PacketCase{"register_not_a_number", "pxy", "E01", ""},
        PacketCase{"write_register_short_value", "P0=1234", "E01", ""},
        PacketCase{"write_registers_short", "G00", "E01", ""}, PacketCase{"memory", "m100,2", "abcd", ""},
        PacketCase{"memory_stops_where_nothing_answers", "m1ff,4", "00", ""},
        PacketCase{"memory_unmapped", "m0,4", "E01", ""}, PacketCase{"memory_malformed", "m100;2", "E01", ""},
        PacketCase{"memory_length_overflows", "m100,100000000", "E01", ""},
        PacketCase{"memory_crc", "qCRC:100,2", "C367c8008", ""},
        PacketCase{"memory_crc_unmapped", "qCRC:1ff,2", "E01", ""},
        PacketCase{"write_memory_length_mismatch", "M100,3:abcd", "E01", ""},
        PacketCase{"write_memory_bad_hex", "M100,1:zz", "E01", ""},
        PacketCase{"continue", "c", std::nullopt, "continue"},
        PacketCase{"step", "s", std::nullopt, "step 0-0"},
        PacketCase{"continue_with_signal", "C05", std::nullopt, "continue"},
        PacketCase{"vcont_step", "vCont;s:1;c", std::nullopt, "step 0-0"},
        PacketCase{"reverse_step", "bs", std::nullopt, "back step"},
        PacketCase{"reverse_continue", "bc", std::nullopt, "back continue"},
        PacketCase{"reverse_unknown", "bx", "", ""},
        PacketCase{"vcont_range", "vCont;r100,10a:1;c", std::nullopt, "step 256-266"},
        PacketCase{"vcont_bad_range", "vCont;r100", "E01", ""},
        PacketCase{"vcont_unknown_action", "vCont;x", "E01", ""},
        PacketCase{"vcont_actions", "vCont?", "vCont;c;C;s;S;r", ""},
        PacketCase{"software_breakpoint", "Z0,1c4,2", "OK", "insert 0 452,2"},
        PacketCase{"hardware_breakpoint", "Z1,1c4,2", "OK", "insert 1 452,2"},
        PacketCase{"access_watchpoint", "Z4,100013a0,4", "OK", "insert 4 268440480,4"},
        PacketCase{"remove_watchpoint", "z2,100013a0,4", "OK", "remove 2 268440480,4"},
        PacketCase{"breakpoint_with_conditions", "Z0,1c4,2;X1,0", "OK", "insert 0 452,2"},
        PacketCase{"unknown_point_type", "Z5,1c4,2", "E01", ""},
        PacketCase{"point_malformed", "Z0", "E01", ""},
        PacketCase{"target_xml_part", "qXfer:features:read:target.xml:0,8", "m<target>", ""},
        PacketCase{"target_xml_rest", "qXfer:features:read:target.xml:8,100", "lregisters</target>", ""},
        PacketCase{"target_xml_past_end", "qXfer:features:read:target.xml:100,8", "l", ""},
        PacketCase{"memory_map", "qXfer:memory-map:read::0,100", "l<memory-map/>", ""},
        PacketCase{"other_annex", "qXfer:libraries:read::0,100", "", ""},
        PacketCase{"monitor", "qRcmd,7265736574",
                   "64696420726573657"
                   "40a",
                   ""},
        PacketCase{"monitor_bad_hex", "qRcmd,7", "E01", ""},
        PacketCase{"flash_erase", "vFlashErase:0,1000", "OK", "erase 0,4096"},
        PacketCase{"flash_write_escaped",
                   std::string("vFlashWrite:10:a}\x03"
                               "b",
                               19),
                   "OK", "flash 16:a#b"},
        PacketCase{"flash_write_cut_escape", "vFlashWrite:10:a}", "E01", ""},
        PacketCase{"flash_done", "vFlashDone", "OK", ""},
        PacketCase{"must_reply_empty", "vMustReplyEmpty", "", ""},
        PacketCase{"unknown_query", "qFrobnicate", "", ""}, PacketCase{"unknown_packet", "J", "", ""},
        PacketCase{"supported", "qSupported:multiprocess+",
                   "PacketSize=4000;qXfer:features:read+;qXfer:memory-map:read+;QStartNoAckMode+;vContSupported+;"
                   "ReverseStep+;ReverseContinue+",
                   ""},
        PacketCase{"run_needs_extended_mode", "vRun;", "", ""},
        PacketCase{"restart_needs_extended_mode", "R00", "", ""},
        PacketCase{"empty", "", "", ""}, PacketCase{"kill", "k", std::nullopt, "kill"},
        PacketCase{"detach", "D", "OK", "detach"}));

TEST(Protocol, WritesRegistersAndMemory) {
    FakeTarget target;
    Protocol protocol(target);
    EXPECT_EQ(protocol.handle("P f=c5010000"), "E01"); // a space is not a digit
    EXPECT_EQ(protocol.handle("Pf=c5010000"), "OK");
    // The digits c5010000 are the bytes c5 01 00 00, lowest first.
    EXPECT_EQ(target.registers[15], 0x1c5u);
    // G must carry all registers, eight digits each. The last eight land in kControl, with
    // 04030201 read as 0x01020304.
    EXPECT_EQ(protocol.handle("G" + std::string(8 * kRegisterCount - 8, '0') + "04030201"), "OK");
    EXPECT_EQ(target.registers[kControl], 0x01020304u);
    EXPECT_EQ(protocol.handle("M102,2:beef"), "OK");
    // The length 3 counts the bytes after unescaping, while six arrive. Each byte after a '}' is
    // XORed with 0x20: 5d gives 7d, 04 gives 24 and 0a gives 2a, as the read below shows after the
    // beef written at 102.
    EXPECT_EQ(protocol.handle(std::string("X104,3:}]}\x04}\x0a", 13)), "OK"); // '}' escapes: } $ *
    EXPECT_EQ(protocol.handle("m102,5"), "beef7d242a");
    // A continue with an address sets the PC before it resumes.
    EXPECT_EQ(protocol.handle("c1d0"), std::nullopt);
    EXPECT_EQ(target.registers[15], 0x1d0u);
}

// In the extended protocol (after `!`), GDB's kill and run restart the
// chip and the session goes on; in the plain one kill ends it.
TEST(Protocol, ExtendedModeRestartsInsteadOfEnding) {
    FakeTarget target;
    Protocol protocol(target);
    EXPECT_EQ(protocol.handle("!"), "OK");
    EXPECT_EQ(protocol.handle("vRun;"), "S05");
    EXPECT_EQ(target.log.back(), "restart");
    EXPECT_EQ(protocol.handle("vKill;1"), "OK");
    EXPECT_EQ(protocol.handle("k"), std::nullopt);
    EXPECT_EQ(protocol.handle("R00"), std::nullopt);
    // One restart each for vRun, vKill, k and R00; none of them logged a kill.
    EXPECT_EQ(target.log, (std::vector<std::string>{"restart", "restart", "restart", "restart"}));
    EXPECT_FALSE(protocol.ended());
    // A second protocol on the same target starts in plain mode, so the extended mode belongs to
    // the protocol object and not to the target.
    Protocol plain(target);
    EXPECT_EQ(plain.handle("vKill;1"), "OK");
    EXPECT_EQ(target.log.back(), "kill");
    EXPECT_TRUE(plain.ended());
}

// stopReply is static, so events are turned into text here without a target. Signals and exit
// codes take two hex digits (11 is 0b), while a watchpoint's address has no leading zeros. The
// kind of watch selects watch, rwatch or awatch.
TEST(Protocol, StopReplies) {
    EXPECT_EQ(Protocol::stopReply({false, kSigSegv}), "S0b");
    EXPECT_EQ(Protocol::stopReply({true, 7}), "W07");
    EXPECT_EQ(Protocol::stopReply({false, kSigTrap, false, PointKind::WriteWatch, 0, true}), "T05replaylog:begin;");
    EXPECT_EQ(Protocol::stopReply({false, kSigTrap, true, PointKind::WriteWatch, 0x100013a0}),
              "T05watch:100013a0;");
    EXPECT_EQ(Protocol::stopReply({false, kSigTrap, true, PointKind::ReadWatch, 0x10}), "T05rwatch:10;");
    EXPECT_EQ(Protocol::stopReply({false, kSigTrap, true, PointKind::AccessWatch, 0x10}), "T05awatch:10;");
}

TEST(Session, AcknowledgesAndFramesReplies) {
    FakeTarget target;
    Session session(target);
    // The leading '+' is the client's acknowledgement and gets no answer. The checksum is the sum
    // of the packet's bytes modulo 256: S05 is 53 + 30 + 35 = b8 in hex.
    EXPECT_EQ(session.receive("+$?#3f"), "+$S05#b8");
    EXPECT_EQ(session.receive("$?#00"), "-"); // a wrong checksum asks for the packet again
    EXPECT_EQ(session.receive("$?#zz"), "-");
    EXPECT_EQ(session.receive("$m10"), ""); // a packet in pieces
    EXPECT_EQ(session.receive("0,1#"), "");
    EXPECT_EQ(session.receive("5b"), "+$00#60");
    // The packet that turns acknowledgements off is itself still acknowledged; the next reply
    // comes without the '+'.
    EXPECT_EQ(session.receive("$QStartNoAckMode#b0"), "+$OK#9a");
    EXPECT_EQ(session.receive("$?#3f"), "$S05#b8");
    // The checksum covers the bytes as sent, after escaping: 61 + 7d + 03 + 62 = 143 in hex, of
    // which 43 is kept.
    EXPECT_EQ(Session::frame("a#b"), "$a}\x03"
                                     "b#43"); // escaped in the reply
}

// A '$' inside a packet starts it again: the checksum counts from there.
TEST(Session, RestartsAPacketAtADollar) {
    for (const bool acknowledged : {true, false}) {
        FakeTarget target;
        Session session(target);
        if (!acknowledged) {
            EXPECT_EQ(session.receive("$QStartNoAckMode#b0"), "+$OK#9a");
        }
        // 3f is the checksum of "?" alone. If the "ab" before the second '$' still counted, the
        // sum would not match and the answer would be '-'.
        EXPECT_EQ(session.receive("$ab$?#3f"), acknowledged ? "+$S05#b8" : "$S05#b8");
        EXPECT_EQ(session.receive("$m1$m100,1#5b"), acknowledged ? "+$00#60" : "$00#60");
    }
}

TEST(Session, DropsAnOversizedPacket) {
    FakeTarget target;
    Session session(target);
    const std::string huge = "$M100,1:" + std::string(kMaxPacket + 10, '0') + "#00";
    unsigned sum = 0;
    // The sum is worked out here because the length depends on kMaxPacket; the substr leaves out
    // the '$' and the final "#00". As the checksum is right, the packet is acknowledged and
    // answered with an error, not asked for again.
    for (char c : huge.substr(1, huge.size() - 4)) sum += uint8_t(c);
    char checksum[3];
    std::snprintf(checksum, sizeof checksum, "%02x", sum & 0xFF);
    EXPECT_EQ(session.receive(huge.substr(0, huge.size() - 2) + checksum), "+$E01#a6");
    EXPECT_EQ(target.memory[0], 0);
    EXPECT_EQ(session.receive("$?#3f"), "+$S05#b8"); // and goes on
}

TEST(Session, InterruptsARunningTargetAndReportsItsStop) {
    FakeTarget target;
    Session session(target);
    // The interrupt is a bare byte 0x03 outside any packet, so it gets neither a '+' nor a
    // checksum.
    EXPECT_EQ(session.receive("\x03"), ""); // halted: nothing to interrupt
    EXPECT_TRUE(target.log.empty());
    // Only the acknowledgement comes back now. The reply to a continue is the stop report, which
    // stopped() frames once the target halts.
    EXPECT_EQ(session.receive("$c#63"), "+");
    EXPECT_TRUE(session.running());
    EXPECT_EQ(session.receive("\x03"), "");
    EXPECT_EQ(target.log.back(), "interrupt");
    EXPECT_EQ(session.stopped({false, kSigInt}), "$S02#b5");
    EXPECT_FALSE(session.running());
    EXPECT_EQ(session.receive("$k#6b"), "+");
    EXPECT_TRUE(session.ended());
    // handle returns nullopt for a kill as it does for a resume, so the session must tell the two
    // apart and not count as running.
    EXPECT_FALSE(session.running());
}

} // namespace
} // namespace emu::gdb::test
