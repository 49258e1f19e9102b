#pragma once
#include "bus.hpp"
#include "fault.hpp"
#include "machine_state.hpp"
#include "timing.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace emu {

// Why run() returned.
//
// Faults: every fault (undefined instruction, UDF, unaligned access, bus
// fault, fetch from a non-executable address, BKPT without a handler, an
// invalid exception return, SVC that cannot be taken) stops the run at the
// moment it is raised: run() returns Fault, fault() tells how, and the
// faulting instruction has not retired. HardFault is left pending as on the
// device, so a caller that runs on enters the image's HardFault handler.
enum class StopReason {
    Reached,        // the cycle budget given to run() is used up
    Fault,          // the program faulted; fault() tells how
    Exit,           // a semihosting exit; exitCode() holds the status
    ResetRequested, // AIRCR SYSRESETREQ; the board resets its devices, then calls reset()
    Halted,         // the execution observer stopped the run
};

// Called on BKPT. Return true when the breakpoint was served (execution goes
// on after the BKPT), false to treat it as on a chip without a debugger.
class BreakpointHandler {
public:
    virtual ~BreakpointHandler() = default;
    virtual bool onBreakpoint(class Cpu& cpu, uint8_t imm) = 0;
};

// Watches execution, for a debugger, a profiler or a trace. While one is
// set, run() uses a second build of the instruction loop that calls it at
// every instruction boundary and after every data access of an
// instruction; without one, the loop pays nothing for it.
class ExecutionObserver {
public:
    virtual ~ExecutionObserver() = default;
    // The instruction at pc is about to execute at cycle `cycle` (cycles(),
    // which does not count it yet). Returning false stops the run before it: run() returns Halted
    // with the PC at pc, and the next run() starts by asking again.
    virtual bool beforeInstruction(uint32_t pc, uint64_t cycle) = 0;
    // A load or store of an instruction has been done; asked only of an
    // observer that watches accesses (as it says when it is set).
    virtual void afterAccess(uint32_t address, unsigned size, bool write) = 0;
    virtual bool watchesAccesses() const { return true; }
    // A store or a poke has changed bytes [address, address + size) among
    // instructions the core has decoded (code in RAM, a debugger's load).
    virtual void codeChanged(uint32_t, unsigned) {}
    // The handler of exception `number` starts next; the entry (or the tail
    // chain into it) began at cycle fromCycle.
    virtual void exceptionEntered(unsigned number, uint64_t fromCycle) = 0;
    // An exception return (with its unstacking, or into a tail-chained
    // handler) has just been done, inside the instruction that made it.
    virtual void exceptionReturned() = 0;
};

class Cpu {
public:
    // regions: the plain memories (flash, RAMs, ROM); every other address
    // except the core's own system control space (and an attached IoPort's
    // window) goes to bus. All regions
    // are executable. Call reset() once the image is in place.
    Cpu(Bus& bus, std::span<const MemoryRegion> regions, const CoreTiming& timing = {});
    ~Cpu();
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;

    const CoreTiming& timing() const;
    // The device reached directly (see IoPort), answering [base, base + size).
    void attachIoPort(uint32_t base, uint32_t size, IoPort& device);

    // Core reset: SP and PC from the vector table at address 0, VTOR 0,
    // PRIMASK clear, NVIC, SysTick and SCB to their reset state. The cycle
    // counter keeps running across resets.
    void reset();

    // Runs until cycles() >= stopCycle or another stop reason. Stops are
    // checked between instructions, so cycles() may pass stopCycle by the
    // cost of the last instruction or exception entry; a sleeping core
    // (WFI) stops exactly at stopCycle.
    StopReason run(uint64_t stopCycle);
    // From inside a bus access or a handler: end the current run() no later
    // than stopCycle (an event a device has just scheduled).
    void limitRun(uint64_t stopCycle);

    uint64_t cycles() const;       // core clock cycles since power-on
    uint64_t instructions() const; // instructions retired since power-on

    // Interrupt lines 0..31 into the NVIC, level sensitive: while a line is
    // asserted its interrupt is pending.
    void setIrqLine(unsigned irq, bool asserted);

    void setBreakpointHandler(BreakpointHandler* handler);
    void setObserver(ExecutionObserver* observer); // null: none
    void requestStop(StopReason reason,
                     int exitCode = 0); // from a handler; run() returns after the current instruction

    // State for reports, semihosting and tests.
    uint32_t reg(unsigned n) const; // r0..r15, r13 = the active SP
    void setReg(unsigned n, uint32_t value);
    uint32_t xpsr() const;
    void setXpsr(uint32_t value); // the APSR flags and the T bit; IPSR stays
    // The special registers as MRS and MSR see them, by SYSm number (8 MSP,
    // 9 PSP, 16 PRIMASK, 20 CONTROL), for a debugger.
    uint32_t special(unsigned sysm) const;
    void setSpecial(unsigned sysm, uint32_t value);
    uint32_t lowestSp() const; // lowest SP value seen since power-on
    const FaultInfo& fault() const;
    int exitCode() const;

    // Debug access to memory (no side effects on timing); false where nothing
    // is mapped. poke also writes read-only regions (flash, ROM). The core
    // keeps the instructions it has decoded, in every region: program stores
    // and poke update them. Any other change of RAM contents behind the
    // core's back is seen only after reset(); flash and ROM change only
    // through poke (or before the first reset), so a reset keeps their
    // decoded code and costs nothing for it.
    bool peek(uint32_t address, unsigned size, uint32_t& value);
    bool poke(uint32_t address, unsigned size, uint32_t value);

    // The core's whole state for a machine snapshot (see machine_state.hpp):
    // registers, NVIC, SysTick, the counters, a fault, the fetch line. The
    // memories are their owner's; after reading, the decoded code of every
    // region is forgotten, so restore the memories along with it.
    void state(StateWriter& out);
    void state(StateReader& in);

private:
    struct State;
    State* s_;
};

} // namespace emu
