// Faults stop the run with FaultInfo: the cause, the faulting instruction's
// pc, the data address, the registers.
#include "machine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace emu::test {
namespace {

using namespace thumb;

// Runs short programs in RAM until one instruction faults, then compares the report with a table
// row. Each row gives the halfwords placed at code, the value of r1 and the expected outcome; the
// parameterized test boots a fresh Machine for it. A separate test runs on after such a stop and
// reads the exception frame from the stack.
constexpr uint32_t code = Machine::ramBase + 0x100;

struct FaultCase {
    std::string name;
    std::vector<uint16_t> program; // the last instruction faults
    uint32_t r1;                   // operand of the faulting instruction
    FaultKind cause;
    bool hasAddress;
    uint32_t address;
    // Set where the last halfword is not the reported pc: the second half of a 32-bit encoding, or
    // a BX whose fault is reported at its target.
    uint32_t pc = 0; // 0: the last instruction
};

// Names the case in test listings.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, StopWithCausePcAndAddress) {
    const FaultCase& c = GetParam();
    Machine m;
    const uint32_t address = m.put(code, c.program);
    m.boot(code);
    m.cpu.setReg(1, c.r1);
    m.cpu.setReg(7, 0x77);
    // put returns the address after the program: two halfwords at code give code + 4, so the last
    // one is at code + 2.
    const uint32_t expectedPc = c.pc ? c.pc : address - 2;

    // run takes an absolute cycle count, so the limit is added to the current one; a program that
    // does not fault ends there.
    EXPECT_EQ(m.cpu.run(m.cpu.cycles() + 1000), StopReason::Fault);
    const FaultInfo& f = m.cpu.fault();
    EXPECT_EQ(f.cause, c.cause) << faultText(f.cause);
    EXPECT_EQ(f.pc, expectedPc);
    EXPECT_EQ(f.r[15], expectedPc);
    EXPECT_EQ(f.r[7], 0x77u);
    EXPECT_EQ(f.r[13], Machine::stackTop);
    EXPECT_EQ(f.hasAddress, c.hasAddress);
    if (c.hasAddress) EXPECT_EQ(f.address, c.address);
    EXPECT_EQ(m.cpu.reg(15), expectedPc);
}

// The data address is r1 plus the instruction's offset: the STRH adds 2 to ramBase + 1 and faults
// at ramBase + 3. 0x40001000 is 0x1000 past the device's base, beyond its size of 0x100, so the
// device returns the error. BX needs bit 0 set to stay in Thumb state, hence TestDevice::base + 1
// for the fetch case.
INSTANTIATE_TEST_SUITE_P(
    Core, Faults,
    ::testing::Values(
        FaultCase{"Udf", {nop, udf(0x12)}, 0, FaultKind::UndefinedInstruction, false, 0},
        FaultCase{"Cbz", {nop, 0xB101}, 0, FaultKind::UndefinedInstruction, false, 0},
        FaultCase{"It", {0xBF08}, 0, FaultKind::UndefinedInstruction, false, 0},
        FaultCase{"Wide32BitArmV7Only", {0xE92D, 0x4000}, 0, FaultKind::UndefinedInstruction, false, 0, code},
        FaultCase{"UnalignedWordLoad",
                  {nop, ldr(0, 1, 0)},
                  Machine::ramBase + 2,
                  FaultKind::UnalignedLoad,
                  true,
                  Machine::ramBase + 2},
        FaultCase{"UnalignedHalfwordStore",
                  {strh(0, 1, 2)},
                  Machine::ramBase + 1,
                  FaultKind::UnalignedStore,
                  true,
                  Machine::ramBase + 3},
        FaultCase{"LoadFromUnmapped", {ldr(0, 1, 4)}, 0x30000000, FaultKind::LoadBusFault, true, 0x30000004},
        FaultCase{
            "LoadFromDeviceHole", {ldrb(0, 1, 0)}, 0x40001000, FaultKind::LoadBusFault, true, 0x40001000},
        FaultCase{"StoreToFlash", {str(0, 1, 0)}, 0x1000, FaultKind::StoreBusFault, true, 0x1000},
        FaultCase{"UnknownSystemControlRegister",
                  {ldr(0, 1, 0)},
                  0xE000ED24,
                  FaultKind::LoadBusFault,
                  true,
                  0xE000ED24},
        FaultCase{"ByteAccessToSystemControl",
                  {ldrb(0, 1, 0)},
                  0xE000E010,
                  FaultKind::LoadBusFault,
                  true,
                  0xE000E010},
        FaultCase{"BkptWithoutDebugger", {bkpt(0xAB)}, 0, FaultKind::BreakpointWithoutDebugger, false, 0},
        FaultCase{"BranchToEvenAddress", {bx(1)}, code + 0x40, FaultKind::ArmState, false, 0, code + 0x40},
        FaultCase{"FetchFromDevice",
                  {bx(1)},
                  TestDevice::base + 1,
                  FaultKind::FetchFromNonExecutable,
                  true,
                  TestDevice::base,
                  TestDevice::base},
        FaultCase{"SvcWithPrimaskSet", {cpsid, svc(1)}, 0, FaultKind::SvcEscalated, false, 0}),
    [](const auto& info) { return info.param.name; });

// The core takes HardFault as the device does: running on after the stop
// enters the HardFault handler with the faulting instruction stacked.
TEST(FaultHandling, HardFaultIsTakenWhenRunningOn) {
    Machine m;
    const uint32_t handler = Machine::ramBase + 0x400;
    m.put(handler, {b(handler, handler)});
    m.setVector(3, handler);
    m.put(code, {movs(0, 5), udf(0)});
    m.boot(code);
    ASSERT_EQ(m.cpu.run(1000), StopReason::Fault);
    const uint64_t instructions = m.cpu.instructions();
    EXPECT_EQ(instructions, 1u); // the UDF is not retired
    // This step only enters the exception; the handler's first instruction has not run yet.
    ASSERT_EQ(m.step(), StopReason::Reached);
    EXPECT_EQ(m.cpu.reg(15), handler);
    EXPECT_EQ(m.cpu.xpsr() & 0x3F, 3u);
    // The frame holds r0 to r3, r12, lr, the return address and xPSR, one word each, which puts
    // the return address at 6 * 4 = 24.
    const uint32_t sp = m.cpu.reg(13);
    EXPECT_EQ(m.word(sp + 0), 5u);        // r0
    EXPECT_EQ(m.word(sp + 24), code + 2); // return address: the UDF
}

} // namespace
} // namespace emu::test
