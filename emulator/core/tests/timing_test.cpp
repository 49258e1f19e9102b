// Cycle counts of instruction sequences against the timing table of the
// emulator's README: zero-wait-state figures from RAM, flash wait states
// on new lines and on data loads, and the bus's wait cycles.
#include "machine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace emu::test {
namespace {

using namespace thumb;

constexpr uint32_t ram = Machine::ramBase + 0x100;
constexpr uint32_t data = Machine::ramBase + 0x4000;
constexpr uint32_t flashCode = 0x200; // starts a 16-byte flash line

struct TimingCase {
    std::string name;
    uint32_t start;
    std::vector<uint16_t> code; // runs from start to its end
    uint64_t cycles;
    uint8_t deviceWait = 0;
};

// Registers every case starts with: r1 points at RAM data, r2 at the
// device, r3 at flash data, r4 at start + 16 as a Thumb address (the target
// of BX, BLX and MOV PC in the cases padded by branchViaR4), r5 is 0.
void prepare(Machine& m, const TimingCase& c) {
    m.cpu.setReg(1, data);
    m.cpu.setReg(2, TestDevice::base);
    m.cpu.setReg(3, 0x1000);
    m.cpu.setReg(4, (c.start + 16) | 1);
    m.cpu.setReg(5, 0);
}

// Names the case in test listings.
void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class Timing : public ::testing::TestWithParam<TimingCase> {};

TEST_P(Timing, SequenceTakesTheDocumentedCycles) {
    const TimingCase& c = GetParam();
    Machine m;
    m.device.waitCycles = c.deviceWait;
    const uint32_t address = m.put(c.start, c.code);
    m.boot(c.start);
    prepare(m, c);
    const uint64_t before = m.cpu.cycles();
    ASSERT_TRUE(m.runTo(address)) << "stopped at " << std::hex << m.cpu.reg(15) << ": "
                                  << faultText(m.cpu.fault().cause);
    EXPECT_EQ(m.cpu.cycles() - before, c.cycles);
}

std::vector<uint16_t> seq(std::initializer_list<uint16_t> list) { return list; }
std::vector<uint16_t> withBl(uint32_t start) {
    const auto call = bl(start, start + 6);
    return {call.first, call.second, nop, nop}; // BL over one NOP to the last
}
std::vector<uint16_t> nops(unsigned count) { return std::vector<uint16_t>(count, nop); }
// A branch through r4, padded with NOPs to 9 halfwords: it lands on the
// last one, which runs in 1 cycle.
std::vector<uint16_t> branchViaR4(uint16_t branch) {
    std::vector<uint16_t> code(9, nop);
    code[0] = branch;
    return code;
}

INSTANTIATE_TEST_SUITE_P(
    ZeroWaitRam, Timing,
    ::testing::Values(
        TimingCase{"DataProcessingOneEach", ram,
                   seq({movs(0, 3), adds(0, 2), lsls(5, 0, 3), addsReg(6, 5, 0), orrs(6, 0)}), 5},
        TimingCase{"MulsFastMultiplier", ram, seq({movs(0, 3), muls(0, 0)}), 2},
        TimingCase{"LoadsAndStoresTwoEach", ram,
                   seq({str(0, 1, 0), ldr(5, 1, 0), strb(0, 1, 1), ldrh(6, 1, 2)}), 8},
        TimingCase{"DeviceAccessAddsBusWaitCycles", ram, seq({str(0, 2, 0), ldr(5, 2, 4)}), 2 * (2 + 3), 3},
        TimingCase{"PushAndPopOnePlusN", ram, seq({push(0x0F | lr), pop(0x0F)}), (1 + 5) + (1 + 4)},
        TimingCase{"StmAndLdmOnePlusN", ram, seq({stm(1, 0x61), ldm(1, 0x60)}), (1 + 3) + (1 + 2)},
        TimingCase{"ConditionalBranchNotTakenOne", ram, seq({cmp(5, 0), bcond(ne, ram + 2, ram + 40)}),
                   1 + 1},
        TimingCase{"ConditionalBranchTakenTwo", ram, seq({cmp(5, 0), bcond(eq, ram + 2, ram + 8), nop, nop}),
                   1 + 2},
        TimingCase{"UnconditionalBranchTwo", ram, seq({b(ram, ram + 6), nop, nop, nop}), 2 + 1},
        TimingCase{"BlThree", ram, withBl(ram), 3 + 1}, TimingCase{"BxTwo", ram, branchViaR4(bx(4)), 2 + 1},
        TimingCase{"BlxTwo", ram, branchViaR4(blx(4)), 2 + 1},
        TimingCase{"MovPcTwo", ram, branchViaR4(mov(15, 4)), 2 + 1},
        TimingCase{"HintsAndCpsOneEach", ram, seq({nop, cpsid, cpsie, sev}), 4},
        TimingCase{"MsrMrsBarrierThreeEach", ram,
                   seq({mrs(0, primask).first, mrs(0, primask).second, msr(primask, 5).first,
                        msr(primask, 5).second, dsb.first, dsb.second}),
                   9}),
    [](const auto& info) { return info.param.name; });

TEST(TimingPop, PopWithPcThreePlusN) {
    Machine m;
    const uint32_t end = m.put(ram, {push(0x10 | lr), pop(0x10 | pc)});
    m.put(end, {nop});
    m.boot(ram);
    m.cpu.setReg(14, end | 1);
    const uint64_t before = m.cpu.cycles();
    ASSERT_TRUE(m.runTo(end));
    EXPECT_EQ(m.cpu.cycles() - before, (1 + 2) + (3 + 2));
}

INSTANTIATE_TEST_SUITE_P(FlashWaitStates, Timing,
                         ::testing::Values(
                             // 8 NOPs fill one 16-byte line: the line is fetched once.
                             TimingCase{"SequentialFetchPaysOncePerLine", flashCode, nops(8), 8 + 2},
                             TimingCase{"SequentialFetchIntoNextLine", flashCode, nops(10), 10 + 2 * 2},
                             // B from line 0x200 to line 0x240: both lines pay.
                             TimingCase{"BranchToNewLinePays", flashCode,
                                        [] {
                                            std::vector<uint16_t> c(33, nop);
                                            c[0] = b(flashCode, flashCode + 0x40);
                                            return c;
                                        }(),
                                        2 + 1 + 2 * 2},
                             // A branch within the buffered line is free.
                             TimingCase{"BranchWithinLineIsFree", flashCode,
                                        seq({b(flashCode, flashCode + 6), nop, nop, nop}), 2 + 1 + 2},
                             TimingCase{"TakenBranchToNewLinePays", flashCode,
                                        [] {
                                            std::vector<uint16_t> c(17, nop);
                                            c[0] = movs(5, 0);
                                            c[1] = cmp(5, 0);
                                            c[2] = bcond(eq, flashCode + 4, flashCode + 32);
                                            return c;
                                        }(),
                                        1 + 1 + 2 + 1 + 2 * 2},
                             // A data load from flash pays the wait states, from RAM code too.
                             TimingCase{"LoadFromFlashPays", ram, seq({ldr(0, 3, 0), ldrb(0, 3, 1)}),
                                        2 * (2 + 2)},
                             // BL's second halfword starts the next line; the target is a third one.
                             TimingCase{"BlAcrossLinesPaysEachLine", flashCode + 14,
                                        [] {
                                            std::vector<uint16_t> c(26, nop);
                                            const auto call = bl(flashCode + 14, flashCode + 64);
                                            c[0] = call.first;
                                            c[1] = call.second;
                                            return c;
                                        }(),
                                        3 + 1 + 3 * 2}),
                         [](const auto& info) { return info.param.name; });

TEST(TimingParameters, SmallMultiplierTakes32Cycles) {
    CoreTiming timing;
    timing.fastMultiplier = false;
    Machine m(timing);
    const uint32_t end = m.put(ram, {muls(0, 0)});
    m.boot(ram);
    const uint64_t before = m.cpu.cycles();
    ASSERT_TRUE(m.runTo(end));
    EXPECT_EQ(m.cpu.cycles() - before, 32u);
}

TEST(TimingParameters, FlashWaitStatesAndLineSizeAreParameters) {
    CoreTiming timing;
    timing.flashWaitStates = 1;
    timing.flashLineBytes = 4;
    Machine m(timing);
    const uint32_t end = m.put(flashCode, nops(8));
    m.boot(flashCode);
    const uint64_t before = m.cpu.cycles();
    ASSERT_TRUE(m.runTo(end));
    EXPECT_EQ(m.cpu.cycles() - before, 8u + 4 * 1); // 4 words, one wait state each
}

// A device derives time from cycles() during the access: it sees the count
// at the end of the accessing instruction, its own wait cycles excluded.
TEST(TimingBus, DeviceSeesCycleAtEndOfAccessingInstruction) {
    Machine m;
    m.device.waitCycles = 4;
    const uint32_t end = m.put(ram, {movs(0, 7), str(0, 2, 0), push(0x03), ldr(5, 2, 0), stm(1, 0x03)});
    m.boot(ram);
    m.cpu.setReg(1, data);
    m.cpu.setReg(2, TestDevice::base);
    const uint64_t start = m.cpu.cycles();
    ASSERT_TRUE(m.runTo(end));
    ASSERT_EQ(m.device.log.size(), 2u);
    EXPECT_EQ(m.device.log[0].cycle, start + 1 + 2);
    EXPECT_EQ(m.device.log[1].cycle, start + 1 + (2 + 4) + 3 + 2);
}

} // namespace
} // namespace emu::test
