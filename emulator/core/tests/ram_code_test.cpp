// Code in RAM runs through the decode cache like code in flash: a store
// that changes an instruction the core has already run (and cached) takes
// effect the next time that instruction is fetched, the very next
// instruction and the second halfword of a 32-bit one included.
#include "machine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace emu::test {
namespace {

using namespace thumb;

constexpr uint32_t code = Machine::ramBase + 0x100;

struct PatchCase {
    std::string name;
    std::vector<uint16_t> program; // from code; the loop ends at a branch to itself
    uint32_t patchAddress;         // r2: where the loop's STRH writes
    uint16_t firstStore;           // r1 on the first pass
    uint16_t secondStore;          // r1 on the second pass (r3 before)
    uint32_t r6;                   // the sum the two passes leave in r6
};

// The address of the program's first branch to itself.
uint32_t stopOf(const std::vector<uint16_t>& program) {
    uint32_t at = code;
    while (program.at((at - code) / 2) != b(at, at)) at += 2;
    return at;
}

// Names the case in test listings.
void PrintTo(const PatchCase& c, std::ostream* os) { *os << c.name; }

class RamCode : public ::testing::TestWithParam<PatchCase> {};

// Every program is a two-pass loop counted in r0 whose STRH writes r1 to
// r2; r1 is loaded from r3 for the second pass, and each pass adds what the
// patched code computed to r6.
TEST_P(RamCode, StoreIntoRunCodeTakesEffect) {
    const PatchCase& c = GetParam();
    Machine m;
    m.put(code, c.program);
    m.boot(code);
    m.cpu.setReg(1, c.firstStore);
    m.cpu.setReg(2, c.patchAddress);
    m.cpu.setReg(3, c.secondStore);
    ASSERT_TRUE(m.runTo(stopOf(c.program))) << faultText(m.cpu.fault().cause);
    EXPECT_EQ(m.cpu.reg(6), c.r6);
}

constexpr uint16_t add1 = adds(6, 1), add16 = adds(6, 16);

// The loop's tail: count the pass, go round once more, then stop.
std::vector<uint16_t> loopFrom(std::vector<uint16_t> body, uint32_t loop) {
    body.push_back(mov(1, 3));
    body.push_back(adds(0, 1));
    body.push_back(cmp(0, 2));
    const uint32_t branchAt = code + 2 * uint32_t(body.size());
    body.push_back(bcond(ne, branchAt, loop));
    const uint32_t endAt = code + 2 * uint32_t(body.size());
    body.push_back(b(endAt, endAt));
    return body;
}

// A call whose target differs between two functions only in BL's second
// halfword: f1 and f2 sit close behind the loop.
constexpr uint32_t callAt = code + 2, f1 = code + 0x40, f2 = code + 0x50;

std::vector<uint16_t> callThroughPatchedBl() {
    std::vector<uint16_t> program =
        loopFrom({movs(0, 0), bl(callAt, f1).first, bl(callAt, f1).second, strh(1, 2, 0)}, callAt);
    program.resize((f1 - code) / 2, nop);
    program.insert(program.end(), {add1, bx(14), nop, nop, nop, nop, nop, nop});
    program.insert(program.end(), {add16, bx(14)});
    return program;
}

INSTANTIATE_TEST_SUITE_P(
    Patches, RamCode,
    ::testing::Values(
        // The first pass runs the ADDS at code + 2, which caches it, and
        // then replaces it: the second pass runs the new one.
        PatchCase{"EarlierInstructionOfTheLoop", loopFrom({movs(0, 0), add1, strh(1, 2, 0)}, code + 2),
                  code + 2, add16, add16, 1 + 16},
        // The second pass's STRH replaces the instruction right after it,
        // cached by the first pass, which then runs as stored.
        PatchCase{"NextInstruction", loopFrom({movs(0, 0), strh(1, 2, 0), add1}, code + 2), code + 4, add1,
                  add16, 1 + 16},
        // The first pass rewrites the second halfword of the BL it has just
        // run: the second call goes to f2.
        PatchCase{"SecondHalfOfBl", callThroughPatchedBl(), callAt + 2, bl(callAt, f2).second,
                  bl(callAt, f2).second, 1 + 16}),
    [](const auto& info) { return info.param.name; });

// A debugger's poke into RAM code the core has cached is seen by the next run.
TEST(RamCodePoke, ChangedInstructionRunsOnTheNextRun) {
    Machine m;
    const uint32_t end = m.put(code, {movs(6, 1), movs(7, 2)});
    m.put(end, {b(end, code)});
    m.boot(code);
    ASSERT_TRUE(m.runTo(end));
    ASSERT_TRUE(m.runTo(code));
    m.put(code, {movs(6, 5)});
    ASSERT_TRUE(m.runTo(end));
    EXPECT_EQ(m.cpu.reg(6), 5u);
    EXPECT_EQ(m.cpu.reg(7), 2u);
}

// A reset forgets the decoded code of RAM, whose bytes may have changed
// behind the core's back, and keeps that of flash, which changes only
// through poke: a program that resets itself all the time stays fast.
TEST(ResetAndDecodedCode, RamCodeIsDecodedAfreshAndFlashCodeIsKept) {
    for (uint32_t at : {code, uint32_t(0x100)}) {
        Machine m;
        m.put(at, {movs(0, 1), b(at + 2, at + 2)});
        m.boot(at);
        ASSERT_TRUE(m.runTo(at + 2));
        EXPECT_EQ(m.cpu.reg(0), 1u);
        const uint16_t changed = movs(0, 2);
        m.byteBehindTheCore(at) = uint8_t(changed);
        m.byteBehindTheCore(at + 1) = uint8_t(changed >> 8);
        m.cpu.reset();
        ASSERT_TRUE(m.runTo(at + 2));
        EXPECT_EQ(m.cpu.reg(0), at == code ? 2u : 1u) << (at == code ? "RAM" : "flash");
    }
}

} // namespace
} // namespace emu::test
