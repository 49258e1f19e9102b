// The execution observer: what it sees, where it halts the run, and that the
// observed loop runs the program exactly as the plain one does.
#include "machine.hpp"
#include "scs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace emu::test {
namespace {

using namespace thumb;

constexpr uint32_t mainCode = 0x200; // in flash, with its wait states
constexpr uint32_t handler = 0x400;
constexpr uint32_t data = Machine::ramBase + 0x100;
constexpr unsigned sysTickVector = 15;

// Stores to RAM and a device, loads them back, and takes a SysTick
// exception every 200 cycles, forever.
uint32_t loadProgram(Machine& m) {
    // LOAD is written from r3 before CTRL from r6, so the counter already has its reload when it
    // is enabled.
    m.put(mainCode, {str(3, 4, 4), str(6, 4, 0)});
    const uint32_t loop = mainCode + 4;
    // The push and the pop each move two words, so SP is level again at the branch and the loop
    // can run forever. The pop puts r0 back unchanged and the pushed lr into r5.
    m.put(loop, {adds(0, 1), str(0, 1, 0), ldr(5, 1, 0), str(0, 2, 0), push(1u << 0 | lr),
                 pop(1u << 0 | 1u << 5), b(loop + 12, loop)});
    m.put(handler, {ldrh(7, 1, 0), bx(14)});
    m.setVector(sysTickVector, handler);
    m.boot(mainCode);
    // The registers are set after boot(), because boot() resets the core.
    m.cpu.setReg(1, data);
    m.cpu.setReg(2, TestDevice::base);
    // The reload of 199 gives a period of 199 + 1 = 200 cycles.
    m.cpu.setReg(3, 199);
    m.cpu.setReg(4, scs::sysTickCtrl);
    m.cpu.setReg(6, 7);
    return loop;
}

// Turns each callback into one line of text in a single list, so that tests can check the order
// across different kinds of event. Addresses are written in decimal.
struct Recorder : ExecutionObserver {
    std::vector<std::string> events;
    // Means no halt: an odd value that no instruction address can equal.
    uint32_t haltAt = 0xFFFFFFFF;
    bool beforeInstruction(uint32_t pc, uint64_t) override {
        if (pc == haltAt) {
            // Disarmed before refusing, so the halt happens once. Otherwise the next run would
            // stop at the same instruction again without moving on.
            haltAt = 0xFFFFFFFF;
            events.push_back("halt " + std::to_string(pc));
            return false;
        }
        // Recorded only for an instruction that goes ahead; a refused one leaves a "halt" line
        // instead.
        events.push_back("pc " + std::to_string(pc));
        return true;
    }
    void afterAccess(uint32_t address, unsigned size, bool write) override {
        events.push_back((write ? "store " : "load ") + std::to_string(address) + "/" + std::to_string(size));
    }
    void exceptionEntered(unsigned number, uint64_t) override {
        events.push_back("enter " + std::to_string(number));
    }
    void exceptionReturned() override { events.push_back("return"); }
};

TEST(ExecutionObserver, ObservedRunMatchesThePlainOneCycleForCycle) {
    Machine plain, observed;
    loadProgram(plain);
    loadProgram(observed);
    // The core is given only a pointer, so the recorder has to outlive the runs that report to it.
    Recorder recorder;
    observed.cpu.setObserver(&recorder);
    // Spans many 200-cycle SysTick periods, so exception entries and returns are part of the
    // comparison.
    plain.cpu.run(5000);
    observed.cpu.run(5000);
    EXPECT_EQ(observed.cpu.cycles(), plain.cpu.cycles());
    EXPECT_EQ(observed.cpu.instructions(), plain.cpu.instructions());
    for (unsigned n = 0; n < 16; ++n) EXPECT_EQ(observed.cpu.reg(n), plain.cpu.reg(n)) << "r" << n;
    // Registers alone would not reveal a device access that one loop made twice or left out.
    EXPECT_EQ(observed.device.log.size(), plain.device.log.size());
}

// Code that runs straight on to the end of its memory region (flash with its
// wait states, RAM without) and faults fetching past it: the plain loop,
// which counts a sequence when it ends, counts what the observed one does.
TEST(ExecutionObserver, ARunOffTheEndOfARegionCountsAsTheObservedOne) {
    for (uint32_t regionEnd : {Machine::flashSize, Machine::stackTop}) {
        constexpr unsigned kRun = 9;
        // The last instruction ends exactly at the region's end: nine halfwords take 18 bytes, so
        // in flash the code starts at 0x40000 - 18 = 0x3FFEE. In RAM it lies directly under the
        // initial stack pointer, so the program must not push.
        const uint32_t start = regionEnd - 2 * kRun;
        Machine plain, observed;
        for (Machine* m : {&plain, &observed}) {
            for (unsigned i = 0; i < kRun; ++i) m->put(start + 2 * i, {adds(0, 1)});
            m->boot(start);
        }
        Recorder recorder;
        observed.cpu.setObserver(&recorder);
        EXPECT_EQ(plain.cpu.run(10'000), StopReason::Fault) << std::hex << regionEnd;
        EXPECT_EQ(observed.cpu.run(10'000), StopReason::Fault) << std::hex << regionEnd;
        // Each instruction adds 1 to r0, so r0 is an independent count of what really ran. The
        // fetch that faults must not be counted as an instruction.
        EXPECT_EQ(plain.cpu.reg(0), kRun);
        EXPECT_EQ(plain.cpu.instructions(), kRun) << std::hex << regionEnd;
        EXPECT_EQ(observed.cpu.instructions(), plain.cpu.instructions()) << std::hex << regionEnd;
        EXPECT_EQ(observed.cpu.cycles(), plain.cpu.cycles()) << std::hex << regionEnd;
    }
}

TEST(ExecutionObserver, SeesInstructionsAccessesAndExceptionsInOrder) {
    Machine m;
    const uint32_t loop = loadProgram(m);
    Recorder recorder;
    m.cpu.setObserver(&recorder);
    while (m.cpu.reg(15) != handler) m.step();
    // Enough further cycles for the short handler to finish and for the loop to go on, so that the
    // return and the event after it are recorded.
    m.cpu.run(m.cpu.cycles() + 40);
    const auto& e = recorder.events;
    // 512 is mainCode (0x200) and the loop starts at 516. An access follows the pc line of the
    // instruction that made it, and the ADDS at 516 has none.
    const std::string first[] = {"pc 512",
                                 "store " + std::to_string(scs::sysTickCtrl + 4) + "/4",
                                 "pc 514",
                                 "store " + std::to_string(scs::sysTickCtrl) + "/4",
                                 "pc 516",
                                 "pc 518",
                                 "store " + std::to_string(data) + "/4",
                                 "pc 520",
                                 "load " + std::to_string(data) + "/4"};
    ASSERT_GE(e.size(), std::size(first));
    for (size_t i = 0; i < std::size(first); ++i) EXPECT_EQ(e[i], first[i]) << i;
    const auto entry = std::find(e.begin(), e.end(), "enter 15");
    ASSERT_NE(entry, e.end());
    // These must follow the entry directly, so no load or store from stacking may be reported
    // between the entry and the return. The handler's LDRH shows up as a 2-byte load.
    const std::string atHandler[] = {"pc " + std::to_string(handler), "load " + std::to_string(data) + "/2",
                                     "pc " + std::to_string(handler + 2), "return"};
    for (size_t i = 0; i < std::size(atHandler); ++i) EXPECT_EQ(entry[1 + i], atHandler[i]) << i;
    // The event after the return, at entry[5]: the entry line is at 0 and the four handler events
    // are at 1 to 4.
    const std::string back = entry[1 + std::size(atHandler)];
    // Dropping the three characters of "pc " leaves the address. Any other kind of event would
    // make stoul throw, which also fails the test. Only a lower bound is checked, as the
    // interrupted loop instruction depends on timing.
    EXPECT_GE(std::stoul(back.substr(3)), loop) << back;
}

TEST(ExecutionObserver, HaltsBeforeTheInstructionAndResumesThere) {
    Machine m;
    const uint32_t loop = loadProgram(m);
    Recorder recorder;
    m.cpu.setObserver(&recorder);
    // The store after the loop's ADDS.
    recorder.haltAt = loop + 2;
    EXPECT_EQ(m.cpu.run(5000), StopReason::Halted);
    EXPECT_EQ(m.cpu.reg(15), loop + 2);
    // The two set-up stores and the ADDS; the instruction halted at is not counted.
    EXPECT_EQ(m.cpu.instructions(), 3u);
    const uint64_t cycles = m.cpu.cycles();
    // The argument is an absolute cycle, not a length, so the same 5000 serves to finish the
    // interrupted run.
    EXPECT_EQ(m.cpu.run(5000), StopReason::Reached);
    EXPECT_GT(m.cpu.cycles(), cycles);
    EXPECT_NE(std::find(recorder.events.begin(), recorder.events.end(), "halt " + std::to_string(loop + 2)),
              recorder.events.end());
}

// An observer that does not watch accesses is not asked about them; a
// store over decoded code in RAM, and a poke, are reported as code changes.
TEST(ExecutionObserver, HearsOfAccessesOnlyWhenItWatchesThemAndOfChangedCode) {
    // Keeps Recorder's afterAccess(), so an access reported in spite of watchesAccesses() would
    // still land in the list and be caught.
    struct CodeWatch : Recorder {
        bool watchesAccesses() const override { return false; }
        void codeChanged(uint32_t address, unsigned size) override {
            events.push_back("code " + std::to_string(address) + "/" + std::to_string(size));
        }
    };
    Machine m;
    constexpr uint32_t ramCode = Machine::ramBase + 0x200;
    m.put(ramCode, {nop, nop, str(0, 1, 0), b(ramCode + 6, ramCode + 6)}); // stores over the NOPs run
    m.boot(ramCode);
    // Two NOPs in one word: the store rewrites the code with the same instructions, so a change
    // must be reported even when the bytes stay equal.
    m.cpu.setReg(0, thumb::nop | thumb::nop << 16);
    m.cpu.setReg(1, ramCode);
    CodeWatch watch;
    m.cpu.setObserver(&watch);
    m.cpu.run(50);
    EXPECT_EQ(
        std::count_if(watch.events.begin(), watch.events.end(),
                      [](const std::string& e) { return e.starts_with("store") || e.starts_with("load"); }),
        0);
    // One word store covers both NOPs and is reported as a single 4-byte change.
    const std::string stored = "code " + std::to_string(ramCode) + "/4";
    EXPECT_NE(std::find(watch.events.begin(), watch.events.end(), stored), watch.events.end());
    // Made outside any run; the report must arrive during the call itself, as the next line looks
    // at the newest event.
    m.cpu.poke(ramCode, 2, thumb::nop);
    EXPECT_EQ(watch.events.back(), "code " + std::to_string(ramCode) + "/2");
}

} // namespace
} // namespace emu::test
