// The exception model: SysTick over a long run, entry and return, PRIMASK,
// tail-chaining, preemption and late arrival, WFI wake-up, the WFE event
// register, interrupt lines, SVC, BKPT,
// the reset request and VTOR.
#include "machine.hpp"
#include "scs.hpp"

#include <gtest/gtest.h>

namespace emu::test {
namespace {

using namespace thumb;

constexpr uint32_t mainCode = Machine::ramBase + 0x100;
constexpr uint32_t handler = Machine::ramBase + 0x400;
constexpr uint32_t handler2 = Machine::ramBase + 0x500;
constexpr unsigned pendSvVector = 14, sysTickVector = 15, irqVector = 16;
// Vectors are read from flash (2 wait states); handlers run from RAM.
constexpr uint64_t entryToFirstInstruction = 15 + 2;

// The image's SysTick set-up, then WFI in a loop: every wrap wakes the core
// and runs the handler, whose store the device time-stamps.
TEST(SysTickException, EntersExactlyAtEveryWrapOverALongRun) {
    Machine m;
    const uint32_t loop = m.put(mainCode, {str(3, 4, 4), str(5, 4, 8), str(0, 2, 0), str(6, 4, 0)});
    m.put(loop, {wfi, b(loop + 2, loop)});
    m.put(handler, {str(0, 2, 0), bx(14)});
    m.setVector(sysTickVector, handler);
    m.boot(mainCode);
    m.cpu.setReg(2, TestDevice::base);
    m.cpu.setReg(3, 4799999); // LOAD: 100 ms at 48 MHz
    m.cpu.setReg(4, scs::sysTickCtrl);
    m.cpu.setReg(5, 0);
    m.cpu.setReg(6, 7);
    constexpr uint64_t period = 4800000;

    m.cpu.run(48000000 + 1000);
    ASSERT_EQ(m.device.log.size(), 11u);
    const uint64_t enabled = m.device.log[0].cycle + 2; // the CTRL store ends
    for (unsigned k = 1; k <= 10; ++k)
        EXPECT_EQ(m.device.log[k].cycle, enabled + k * period + entryToFirstInstruction + 2) << "wrap " << k;
    EXPECT_LT(m.cpu.instructions(), 100u); // slept between the wraps
}

struct ReturnCase {
    const char* name;
    uint32_t sp;
};

void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }

class HandlerReturn : public ::testing::TestWithParam<ReturnCase> {};

// PendSV through ICSR; the handler clobbers the caller-saved registers and
// the flags; the return restores them and SP, whatever SP's alignment.
TEST_P(HandlerReturn, RestoresRegistersFlagsAndStack) {
    Machine m;
    const uint32_t resume = m.put(mainCode, {str(6, 7, 0)});
    m.put(resume, {nop, b(resume + 2, resume + 2)});
    const uint32_t handlerReturn = m.put(
        handler, {movs(0, 0xA0), movs(1, 0xA1), movs(2, 0xA2), movs(3, 0xA3), mov(12, 0), cmp(0, 0xA0)});
    m.put(handlerReturn, {bx(14)});
    m.setVector(pendSvVector, handler);
    m.boot(mainCode);
    const uint32_t sp = GetParam().sp;
    m.cpu.setReg(13, sp);
    const uint32_t values[] = {0x10, 0x11, 0x12, 0x13};
    for (unsigned i = 0; i < 4; ++i) m.cpu.setReg(i, values[i]);
    m.cpu.setReg(6, scs::pendSvSet);
    m.cpu.setReg(7, scs::icsr);
    m.cpu.setReg(12, 0x1C);
    m.cpu.setReg(14, 0x1E1);
    m.cpu.setXpsr(0xA1000000); // N and C set

    ASSERT_TRUE(m.runTo(handlerReturn));
    const uint32_t frame = m.cpu.reg(13);
    EXPECT_EQ(frame, (sp - 32) & ~7u);
    EXPECT_EQ(m.cpu.reg(14), 0xFFFFFFF9u);
    EXPECT_EQ(m.cpu.xpsr() & 0x3F, pendSvVector);
    EXPECT_EQ(m.word(frame + 0), 0x10u);
    EXPECT_EQ(m.word(frame + 12), 0x13u);
    EXPECT_EQ(m.word(frame + 16), 0x1Cu);
    EXPECT_EQ(m.word(frame + 20), 0x1E1u);
    EXPECT_EQ(m.word(frame + 24), resume);
    EXPECT_EQ(m.word(frame + 28), 0xA1000000u | (sp & 4 ? 1u << 9 : 0));

    ASSERT_TRUE(m.runTo(resume));
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(m.cpu.reg(i), values[i]);
    EXPECT_EQ(m.cpu.reg(12), 0x1Cu);
    EXPECT_EQ(m.cpu.reg(14), 0x1E1u);
    EXPECT_EQ(m.cpu.reg(13), sp);
    EXPECT_EQ(m.cpu.xpsr(), 0xA1000000u);
    EXPECT_EQ(m.cpu.lowestSp(), frame);
}

INSTANTIATE_TEST_SUITE_P(StackAlignment, HandlerReturn,
                         ::testing::Values(ReturnCase{"Aligned", Machine::stackTop - 16},
                                           ReturnCase{"Realigned", Machine::stackTop - 12}),
                         [](const auto& info) { return std::string(info.param.name); });

// Thread mode on the process stack (MSR PSP, MSR CONTROL): the frame goes
// on PSP, the handler runs on MSP with EXC_RETURN 0xFFFFFFFD, and the
// return comes back to PSP.
TEST(ProcessStack, ExceptionFromThreadOnPspReturnsToPsp) {
    Machine m;
    constexpr uint32_t processStack = Machine::ramBase + 0x2000;
    uint32_t at = m.put(mainCode, msr(psp, 1));
    at = m.put(at, {movs(0, 2)});
    at = m.put(at, msr(control, 0));
    at = m.put(at, {push(0x01), str(6, 7, 0)});
    const uint32_t resume = at;
    at = m.put(at, mrs(2, msp));
    at = m.put(at, mrs(3, psp));
    at = m.put(at, mrs(4, control));
    m.put(at, {b(at, at)});
    const uint32_t handlerIpsr = m.put(handler, mrs(5, 5)); // IPSR
    m.put(handlerIpsr, {bx(14)});
    m.setVector(pendSvVector, handler);
    m.boot(mainCode);
    m.cpu.setReg(1, processStack);
    m.cpu.setReg(6, scs::pendSvSet);
    m.cpu.setReg(7, scs::icsr);

    ASSERT_TRUE(m.runTo(handlerIpsr));
    EXPECT_EQ(m.cpu.reg(5), pendSvVector);
    EXPECT_EQ(m.cpu.reg(14), 0xFFFFFFFDu);
    EXPECT_EQ(m.cpu.reg(13), Machine::stackTop); // the handler is on MSP
    const uint32_t frame = (processStack - 4 - 32) & ~7u;
    EXPECT_EQ(m.word(frame + 24), resume);
    ASSERT_TRUE(m.runTo(at));
    EXPECT_EQ(m.cpu.reg(13), processStack - 4);
    EXPECT_EQ(m.cpu.reg(2), Machine::stackTop);
    EXPECT_EQ(m.cpu.reg(3), processStack - 4);
    EXPECT_EQ(m.cpu.reg(4), 2u);
}

TEST(Primask, MasksAPendingInterruptUntilCpsie) {
    Machine m;
    const uint32_t cpsieAt = m.put(mainCode, {cpsid, str(6, 7, 0), nop, nop});
    const uint32_t after = m.put(cpsieAt, {cpsie});
    m.put(after, {nop, b(after + 2, after + 2)});
    m.put(handler, {b(handler, handler)});
    m.setVector(irqVector + 0, handler);
    m.boot(mainCode);
    m.cpu.setReg(6, 1);
    m.cpu.setReg(7, scs::iser);
    m.cpu.setIrqLine(0, true);

    ASSERT_TRUE(m.runTo(cpsieAt));
    EXPECT_EQ(m.cpu.instructions(), 4u);
    m.step(); // CPSIE
    EXPECT_EQ(m.cpu.reg(15), after);
    m.step(); // the entry, before the next instruction
    EXPECT_EQ(m.cpu.reg(15), handler);
    EXPECT_EQ(m.word(m.cpu.reg(13) + 24), after);
}

// Two interrupts pending at once: the lower number runs first, and its
// return goes straight into the other without unstacking (the second
// handler still sees the first one's r0).
TEST(TailChaining, SecondPendingHandlerFollowsWithoutUnstacking) {
    Machine m;
    const uint32_t resume = m.put(mainCode, {str(6, 7, 0), str(6, 5, 0)});
    m.put(resume, {str(0, 2, 0), b(resume + 2, resume + 2)});
    const uint32_t firstReturn = m.put(handler, {movs(0, 0x50)});
    m.put(firstReturn, {bx(14)});
    m.put(handler2, {str(0, 2, 0), bx(14)});
    m.setVector(irqVector + 0, handler);
    m.setVector(irqVector + 1, handler2);
    m.boot(mainCode);
    m.cpu.setReg(0, 0x33);
    m.cpu.setReg(2, TestDevice::base);
    m.cpu.setReg(5, scs::ispr);
    m.cpu.setReg(6, 3);
    m.cpu.setReg(7, scs::iser);

    ASSERT_TRUE(m.runTo(firstReturn));
    const uint64_t returning = m.cpu.cycles();
    m.step();
    EXPECT_EQ(m.cpu.reg(15), handler2);
    EXPECT_EQ(m.cpu.cycles() - returning, 2 + m.cpu.timing().tailChainCycles + 2);
    EXPECT_EQ(m.cpu.reg(14), 0xFFFFFFF9u);
    ASSERT_TRUE(m.runTo(resume + 2));
    ASSERT_EQ(m.device.log.size(), 2u);
    EXPECT_EQ(m.device.log[0].value, 0x50u); // in the second handler
    EXPECT_EQ(m.device.log[1].value, 0x33u); // back in Thread mode, unstacked
    EXPECT_EQ(m.cpu.reg(13), Machine::stackTop);
}

// A higher priority interrupt preempts a running handler (nested, with
// EXC_RETURN to Handler mode); one of equal priority waits for the return.
TEST(Preemption, OnlyAHigherPriorityInterruptPreempts) {
    Machine m;
    const uint32_t resume = m.put(mainCode, {str(6, 7, 0), str(4, 3, 0), str(1, 5, 0)});
    m.put(resume, {b(resume, resume)});
    // IRQ0: pends IRQ1 (r0 = 2), then marks; IRQ1 marks at offset 4.
    m.put(handler, {str(0, 5, 0), str(0, 2, 0), bx(14)});
    m.put(handler2, {str(1, 2, 4), bx(14)});
    m.setVector(irqVector + 0, handler);
    m.setVector(irqVector + 1, handler2);

    for (const bool higher : {true, false}) {
        SCOPED_TRACE(higher ? "IRQ1 above IRQ0" : "equal priorities");
        m.device.log.clear();
        m.boot(mainCode);
        m.cpu.setReg(0, 2);
        m.cpu.setReg(1, 1); // pend IRQ0 from Thread mode
        m.cpu.setReg(2, TestDevice::base);
        m.cpu.setReg(3, scs::ipr0);
        m.cpu.setReg(4, higher ? 0x80 : 0); // IRQ0 at 0x80, IRQ1 at 0
        m.cpu.setReg(5, scs::ispr);
        m.cpu.setReg(6, 3);
        m.cpu.setReg(7, scs::iser);
        ASSERT_TRUE(m.runTo(handler2));
        EXPECT_EQ(m.cpu.reg(14), higher ? 0xFFFFFFF1u : 0xFFFFFFF9u);
        ASSERT_TRUE(m.runTo(resume));
        ASSERT_EQ(m.device.log.size(), 2u);
        // the first mark is IRQ1's (offset 4) only when it preempted
        EXPECT_EQ(m.device.log[0].address, TestDevice::base + (higher ? 4 : 0));
        EXPECT_EQ(m.cpu.reg(13), Machine::stackTop);
        EXPECT_EQ(m.cpu.xpsr() & 0x3F, 0u);
    }
}

// An interrupt of higher priority that becomes pending while another's frame
// is being stacked is taken in its place (late arrival): its handler starts
// after that one entry and returns to Thread mode, and the first interrupt
// follows by tail-chaining. The stack is in the device window so that the
// stacking itself can assert the second line.
TEST(LateArrival, AHigherPriorityInterruptDuringStackingIsTakenInstead) {
    Machine m;
    const uint32_t resume = m.put(mainCode, {str(4, 3, 0), str(6, 7, 0), str(1, 5, 0)});
    m.put(resume, {b(resume, resume)});
    m.put(handler, {str(0, 2, 0), bx(14)});  // IRQ0 marks at offset 0
    m.put(handler2, {str(1, 2, 4), bx(14)}); // IRQ1 marks at offset 4
    m.setVector(irqVector + 0, handler);
    m.setVector(irqVector + 1, handler2);
    constexpr uint32_t stackTop = TestDevice::base + TestDevice::size;
    bool stacked = false;
    m.device.onWrite = [&](const DeviceAccess& a) {
        if (a.address >= stackTop - 32 && !stacked) {
            stacked = true;
            m.cpu.setIrqLine(1, true);
        }
        if (a.address == TestDevice::base + 4) m.cpu.setIrqLine(1, false);
    };
    m.boot(mainCode);
    m.cpu.setReg(13, stackTop);
    m.cpu.setReg(1, 1); // pend IRQ0 only
    m.cpu.setReg(2, TestDevice::base);
    m.cpu.setReg(3, scs::ipr0);
    m.cpu.setReg(4, 0x80); // IRQ0 at 0x80, IRQ1 at 0
    m.cpu.setReg(5, scs::ispr);
    m.cpu.setReg(6, 3);
    m.cpu.setReg(7, scs::iser);

    ASSERT_TRUE(m.runTo(resume - 2));
    m.step();
    const uint64_t pended = m.cpu.cycles();
    ASSERT_TRUE(m.runTo(handler2));
    ASSERT_TRUE(stacked);
    EXPECT_EQ(m.cpu.cycles() - pended, entryToFirstInstruction); // one entry, not two
    EXPECT_EQ(m.cpu.reg(14), 0xFFFFFFF9u);                       // IRQ0 never started
    EXPECT_EQ(m.cpu.xpsr() & 0x3F, irqVector + 1);
    ASSERT_TRUE(m.runTo(resume));
    std::vector<uint32_t> marks;
    for (const DeviceAccess& a : m.device.log)
        if (a.write && a.address < TestDevice::base + 8) marks.push_back(a.address - TestDevice::base);
    EXPECT_EQ(marks, (std::vector<uint32_t>{4, 0}));
    EXPECT_EQ(m.cpu.reg(13), stackTop);
}

struct WfeCase {
    const char* name;
    uint16_t setsTheEvent; // the instruction before the WFE
};

void PrintTo(const WfeCase& c, std::ostream* os) { *os << c.name; }

class Wfe : public ::testing::TestWithParam<WfeCase> {};

// SEV and an exception return set the event register: the next WFE clears
// it instead of sleeping, and only the WFE after that sleeps.
TEST_P(Wfe, AfterAnEventGoesOnAndTheNextOneSleeps) {
    Machine m;
    m.put(mainCode, {GetParam().setsTheEvent, wfe, str(0, 2, 0), wfe, str(0, 2, 4)});
    m.put(handler, {bx(14)});
    m.setVector(pendSvVector, handler);
    m.boot(mainCode);
    m.cpu.setReg(2, TestDevice::base);
    m.cpu.setReg(6, scs::pendSvSet);
    m.cpu.setReg(7, scs::icsr);

    const uint64_t stop = m.cpu.cycles() + 1000;
    EXPECT_EQ(m.cpu.run(stop), StopReason::Reached);
    ASSERT_EQ(m.device.log.size(), 1u);
    EXPECT_EQ(m.device.log[0].address, TestDevice::base);
    EXPECT_EQ(m.cpu.cycles(), stop); // asleep in the second WFE
}

INSTANTIATE_TEST_SUITE_P(EventRegister, Wfe,
                         ::testing::Values(WfeCase{"Sev", sev}, WfeCase{"ExceptionReturn", str(6, 7, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

// WFI with PRIMASK set: an interrupt wakes the core but is not taken until
// CPSIE. Between the run() calls the board asserts the line.
TEST(Wfi, WakesOnALineAssertedBetweenRunsWithPrimaskSet) {
    Machine m;
    const uint32_t cpsieAt = m.put(mainCode, {str(6, 7, 0), cpsid, wfi, str(0, 2, 0)});
    m.put(cpsieAt, {cpsie, b(cpsieAt + 2, cpsieAt + 2)});
    m.put(handler, {b(handler, handler)});
    m.setVector(irqVector + 3, handler);
    m.boot(mainCode);
    m.cpu.setReg(2, TestDevice::base);
    m.cpu.setReg(6, 1u << 3);
    m.cpu.setReg(7, scs::iser);

    const uint64_t stop = m.cpu.cycles() + 1000;
    EXPECT_EQ(m.cpu.run(stop), StopReason::Reached);
    EXPECT_EQ(m.cpu.cycles(), stop); // asleep: stops exactly at the stop cycle
    EXPECT_TRUE(m.device.log.empty());

    m.cpu.setIrqLine(3, true);
    m.cpu.run(stop + 100);
    ASSERT_EQ(m.device.log.size(), 1u);
    EXPECT_EQ(m.device.log[0].cycle, stop + 2); // woke at once, ran the store
    EXPECT_EQ(m.cpu.reg(15), handler);
    EXPECT_EQ(m.word(m.cpu.reg(13) + 24), cpsieAt + 2);
}

struct LineCase {
    const char* name;
    bool handlerDeasserts;
    size_t minimumRuns, maximumRuns;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class InterruptLine : public ::testing::TestWithParam<LineCase> {};

// A line asserted from outside raises its handler from WFI at once; a
// level-sensitive line that stays asserted raises it again after each return.
TEST_P(InterruptLine, RaisesTheHandlerWhileAsserted) {
    const LineCase& c = GetParam();
    Machine m;
    const uint32_t loop = m.put(mainCode, {str(6, 7, 0)});
    m.put(loop, {wfi, b(loop + 2, loop)});
    m.put(handler, {str(0, 2, 0), bx(14)});
    m.setVector(irqVector + 5, handler);
    if (c.handlerDeasserts) m.device.onWrite = [&](const DeviceAccess&) { m.cpu.setIrqLine(5, false); };
    m.boot(mainCode);
    m.cpu.setReg(2, TestDevice::base);
    m.cpu.setReg(6, 1u << 5);
    m.cpu.setReg(7, scs::iser);

    m.cpu.run(m.cpu.cycles() + 500);
    ASSERT_TRUE(m.device.log.empty());
    m.cpu.setIrqLine(5, true);
    const uint64_t asserted = m.cpu.cycles();
    m.cpu.run(asserted + 500);
    ASSERT_GE(m.device.log.size(), c.minimumRuns);
    ASSERT_LE(m.device.log.size(), c.maximumRuns);
    EXPECT_EQ(m.device.log[0].cycle, asserted + entryToFirstInstruction + 2);
}

INSTANTIATE_TEST_SUITE_P(LevelSensitive, InterruptLine,
                         ::testing::Values(LineCase{"DeassertedByTheHandler", true, 1, 1},
                                           LineCase{"StaysAsserted", false, 5, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Svc, RunsTheHandlerAndReturnsAfterTheSvc) {
    Machine m;
    const uint32_t after = m.put(mainCode, {svc(7)});
    m.put(after, {b(after, after)});
    m.put(handler, {ldrSp(1, 24), str(1, 2, 0), bx(14)});
    m.setVector(11, handler);
    m.boot(mainCode);
    m.cpu.setReg(2, TestDevice::base);
    const uint64_t start = m.cpu.cycles();
    ASSERT_TRUE(m.runTo(handler));
    EXPECT_EQ(m.cpu.cycles() - start, entryToFirstInstruction); // SVC costs its entry
    ASSERT_TRUE(m.runTo(after));
    ASSERT_EQ(m.device.log.size(), 1u);
    EXPECT_EQ(m.device.log[0].value, after);
}

class Semihost : public BreakpointHandler {
public:
    bool onBreakpoint(Cpu& cpu, uint8_t imm) override {
        immediate = imm;
        operation = cpu.reg(0);
        cpu.setReg(0, 0x99);
        if (operation == 0x18) cpu.requestStop(StopReason::Exit, 3);
        return true;
    }
    uint8_t immediate = 0;
    uint32_t operation = 0;
};

TEST(Bkpt, ServedByTheHandlerWhichMayStopTheRun) {
    Machine m;
    Semihost host;
    m.cpu.setBreakpointHandler(&host);
    const uint32_t exitAt = m.put(mainCode, {movs(0, 0x03), bkpt(0xAB), mov(4, 0), movs(0, 0x18)});
    const uint32_t after = m.put(exitAt, {bkpt(0xAB)});
    m.put(after, {movs(5, 1)});
    m.boot(mainCode);
    EXPECT_EQ(m.cpu.run(m.cpu.cycles() + 100), StopReason::Exit);
    EXPECT_EQ(m.cpu.exitCode(), 3);
    EXPECT_EQ(host.immediate, 0xAB);
    EXPECT_EQ(m.cpu.reg(4), 0x99u); // the first call's result
    EXPECT_EQ(m.cpu.reg(15), after);
    EXPECT_EQ(m.cpu.reg(5), 0u);
}

TEST(ResetRequest, AircrWithKeyStopsTheRunAndResetRestarts) {
    Machine m;
    const uint32_t requestAt = m.put(mainCode, {str(5, 7, 0), movs(1, 1)});
    const uint32_t after = m.put(requestAt, {str(6, 7, 0)});
    m.put(after, {movs(1, 2), b(after + 2, after + 2)});
    m.boot(mainCode);
    m.cpu.setReg(5, 0x00000004); // no key: ignored
    m.cpu.setReg(6, 0x05FA0004);
    m.cpu.setReg(7, scs::aircr);
    EXPECT_EQ(m.cpu.run(m.cpu.cycles() + 100), StopReason::ResetRequested);
    EXPECT_EQ(m.cpu.reg(15), after);
    EXPECT_EQ(m.cpu.reg(1), 1u);
    const uint64_t cycles = m.cpu.cycles();
    m.cpu.reset();
    EXPECT_EQ(m.cpu.reg(15), mainCode);
    EXPECT_EQ(m.cpu.reg(13), Machine::stackTop);
    EXPECT_EQ(m.cpu.cycles(), cycles);
}

TEST(Vtor, VectorsComeFromTheRelocatedTable) {
    Machine m;
    constexpr uint32_t table = Machine::ramBase + 0x1000;
    const uint32_t after = m.put(mainCode, {str(6, 7, 0), str(4, 5, 0)});
    m.put(after, {b(after, after)});
    m.put(handler, {b(handler, handler)});
    m.putWord(table + 4 * pendSvVector, handler2 | 1);
    m.put(handler2, {b(handler2, handler2)});
    m.setVector(pendSvVector, handler);
    m.boot(mainCode);
    m.cpu.setReg(4, scs::pendSvSet);
    m.cpu.setReg(5, scs::icsr);
    m.cpu.setReg(6, table);
    m.cpu.setReg(7, scs::vtor);
    ASSERT_TRUE(m.runTo(handler2));
}

TEST(LimitRun, ADeviceCanEndTheRunEarly) {
    Machine m;
    const uint32_t after = m.put(mainCode, {str(0, 2, 0)});
    m.put(after, {b(after, after)});
    m.device.onWrite = [&](const DeviceAccess&) { m.cpu.limitRun(m.cpu.cycles()); };
    m.boot(mainCode);
    m.cpu.setReg(2, TestDevice::base);
    const uint64_t start = m.cpu.cycles();
    EXPECT_EQ(m.cpu.run(start + 1000), StopReason::Reached);
    EXPECT_EQ(m.cpu.cycles(), start + 2); // right after the STR, not at the budget
    EXPECT_EQ(m.cpu.instructions(), 1u);
    EXPECT_EQ(m.cpu.reg(15), after);
}

TEST(LowestSp, FollowsPushesAndSpArithmetic) { // exception frames: HandlerReturn
    Machine m;
    const uint32_t after =
        m.put(mainCode, {push(0xFF), pop(0xFF), 0xB08C /* sub sp, #48 */, 0xB00C /* add sp, #48 */});
    m.put(after, {b(after, after)});
    m.boot(mainCode);
    ASSERT_TRUE(m.runTo(after));
    EXPECT_EQ(m.cpu.reg(13), Machine::stackTop);
    EXPECT_EQ(m.cpu.lowestSp(), Machine::stackTop - 48);
}

} // namespace
} // namespace emu::test
