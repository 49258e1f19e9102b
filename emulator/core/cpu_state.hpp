#pragma once
// The core's state and the inline parts of its instruction loop. Private to
// emulator/core: the rest of the emulator sees cpu.hpp only.
#include "cpu.hpp"
#include "decode.hpp"
#include "exceptions.hpp"
#include "memory_map.hpp"
#include "systick.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace emu {

namespace exc_return {
constexpr uint32_t handler = 0xFFFFFFF1, threadMsp = 0xFFFFFFF9, threadPsp = 0xFFFFFFFD;
}

struct Cpu::State {
    State(Cpu& owner, Bus& bus, std::span<const MemoryRegion> regions, const CoreTiming& timing);

    // The region the PC is in, for the fetch loop.
    struct CodeWindow {
        uint32_t base = 0;
        uint32_t size = 0; // 0: no window; the next fetch looks the PC up
        Op* decoded = nullptr;
        unsigned waitStates = 0;
        Region* region = nullptr;
    };
    static constexpr uint32_t noLine = 1; // never a line address (lines are word aligned)

    Cpu& owner;
    Bus& bus;
    const CoreTiming timing;
    MemoryMap memory;
    BreakpointHandler* breakpoints = nullptr;
    ExecutionObserver* observer = nullptr;
    struct {
        uint32_t base = 0, size = 0;
        IoPort* device = nullptr;
        std::vector<IoPort::WordStore> words; // one per word of the window, see IoPort
    } ioPort;
    bool observeAccesses = false; // the observer watches loads and stores

    // Registers. r[13] is the active SP, r[15] the address of the
    // instruction about to execute.
    std::array<uint32_t, 16> r{};
    uint32_t inactiveSp = 0; // PSP while MSP is active and the other way round
    // APSR flags, each in the form its instructions produce most cheaply:
    // N is bit 31 of nBits, Z is set while zResult is 0, V is bit 31 of vBits.
    // (nBits and zResult apart: as neighbours the compiler stores the two
    // copies of a result through a vector register, which takes more
    // instructions than two stores.)
    uint32_t nBits = 0, vBits = 0, zResult = 1;
    bool c = false;
    bool thumb = true; // EPSR.T; clear after a branch to an even address
    uint32_t ipsr = 0; // the active exception's number, 0 in Thread mode
    bool primask = false;
    bool spsel = false;    // CONTROL.SPSEL
    bool usingPsp = false; // Thread mode with SPSEL set
    bool eventRegister = false;
    bool sleeping = false; // in WFI or WFE
    uint32_t vtor = 0, scr = 0;
    Exceptions exceptions;
    SysTick sysTick;

    uint64_t cycles = 0, instructions = 0;
    uint32_t lowestSp = 0xFFFFFFFF;

    // Run control: the loop calls serviceEvents() once cycles reach
    // nextEvent, which is 0 while anything needs attention before the next
    // instruction.
    uint64_t stopCycle = 0, nextEvent = 0;
    bool stopRequested = false;
    StopReason requestedStop = StopReason::Reached;
    int exitCode = 0;
    FaultInfo fault;

    CodeWindow code;
    uint32_t fetchLine = noLine;
    uint32_t lineMask;
    std::array<uint8_t, size_t(Kind::Count)> baseCycles;
    std::array<const void*, size_t(Kind::Count)> handlers{}; // the running loop's, see loop()

    // cpu.cpp
    template <class Archive>
    void state(Archive& a) {
        a(r, inactiveSp, nBits, vBits, zResult, c, thumb, ipsr, primask, spsel, usingPsp, eventRegister,
          sleeping, vtor, scr, exceptions, sysTick, cycles, instructions, lowestSp, stopRequested,
          requestedStop, exitCode, fault.cause, fault.pc, fault.address, fault.hasAddress, fault.r,
          fault.xpsr, code.base, code.size, fetchLine);
    }
    void codeStored(Region& region, uint32_t address,
                    unsigned size); // drops decoded code, tells the observer
    void reset();
    void requestStop(StopReason reason, int code);
    bool peek(uint32_t address, unsigned size, uint32_t& value);
    Region* regionHolding(uint32_t address, unsigned size); // the region of all size bytes, or null

    // run.cpp
    StopReason run(uint64_t stop);
    template <bool Observed>
    StopReason loop();
    bool enterCode(uint32_t pc);
    Op decodeAt(uint32_t pc);
    bool branchExchange(uint32_t target, uint32_t& next, bool mayReturn, uint64_t& clock);
    bool callSupervisor();

    // run_control.cpp
    std::optional<StopReason> serviceEvents();
    void refreshEvents();
    void sleep();
    void raiseFault(FaultKind cause);
    void raiseFault(FaultKind cause, uint32_t address);

    // exception_model.cpp
    bool enterException(unsigned number);
    bool startHandler(unsigned number);
    bool exceptionReturn(uint32_t excReturn);
    bool wakeupPending() const;

    // system_control.cpp: the system control space, word accesses only
    static constexpr uint32_t systemControlPage = 0xE000E; // address >> 12
    bool readSystemControl(uint32_t offset, uint32_t& value);
    bool writeSystemControl(uint32_t offset, uint32_t value);
    uint32_t icsr() const;
    void writeIcsr(uint32_t value);
    uint32_t readSpecial(unsigned sysm) const;
    void writeSpecial(unsigned sysm, uint32_t value);

    // Memory, then the system control space, then the bus. read/write:
    // false on a bus fault; they add the access's wait states to the cycle
    // count `clock`. The instruction loop keeps its count in a local, which
    // it stores to `cycles` before anything outside the loop may look at the
    // count, and takes back after what may change it (an exception entry or
    // return; a device or the system control space only looks); the other
    // callers pass `cycles` itself.
    template <unsigned Size>
    bool read(uint32_t address, uint32_t& value, uint64_t& clock) {
        if (Region* region = memory.find(address)) {
            value = readLittle<Size>(region->bytes + (address - region->base));
            clock += region->waitStates;
            return true;
        }
        return readOutside<Size>(address, value, clock);
    }
    template <unsigned Size>
    bool write(uint32_t address, uint32_t value, uint64_t& clock) {
        if (address - ioPort.base < ioPort.size) [[likely]] // the display's bus, first
            return writeIoPort<Size>(address, value, clock);
        if (Region* region = memory.find(address)) {
            if (!region->writable) return false;
            const uint32_t offset = address - region->base;
            writeLittle<Size>(region->bytes + offset, value);
            if (region->storeMayHitCode(offset, Size)) codeStored(*region, address, Size);
            clock += region->waitStates;
            return true;
        }
        return writeOutside<Size>(address, value, clock);
    }
    template <unsigned Size>
    bool read(uint32_t address, uint32_t& value) {
        return read<Size>(address, value, cycles);
    }
    template <unsigned Size>
    bool write(uint32_t address, uint32_t value) {
        return write<Size>(address, value, cycles);
    }
    // The direct device, the system control space and the bus, which see the
    // cycle count. Apart from the memories, so that a memory load's value
    // stays in a register.
    template <unsigned Size>
    bool readOutside(uint32_t address, uint32_t& value, uint64_t& clock) {
        cycles = clock;
        uint32_t word = 0;
        bool done;
        if (address - ioPort.base < ioPort.size) {
            done = ioPort.device->read(address - ioPort.base, Size, word);
        } else if (address >> 12 == systemControlPage) {
            done = Size == 4 && readSystemControl(address & 0xFFF, word);
        } else {
            const BusResult result = bus.read(address, Size, word);
            clock += result.waitCycles;
            done = !result.fault;
        }
        if (done) value = word;
        return done;
    }
    template <unsigned Size>
    bool writeOutside(uint32_t address, uint32_t value, uint64_t& clock) {
        cycles = clock;
        bool done;
        if (address >> 12 == systemControlPage) {
            done = Size == 4 && writeSystemControl(address & 0xFFF, value);
        } else {
            const BusResult result = bus.write(address, Size, value);
            clock += result.waitCycles;
            done = !result.fault;
        }
        return done;
    }

    template <unsigned Size>
    bool writeIoPort(uint32_t address, uint32_t value, uint64_t clock) {
        cycles = clock;
        const uint32_t offset = address - ioPort.base;
        if constexpr (Size == 4) {
            const IoPort::WordStore& word = ioPort.words[offset >> 2];
            return word.store(word.context, offset, value);
        }
        return ioPort.device->write(offset, Size, value);
    }

    // Data accesses of the instruction at pc: alignment checked, faults
    // raised, and in the observed loop reported to the observer. The loop
    // keeps the PC in a local; these store it where a fault or the observer
    // looks.
    template <unsigned Size, bool Observed>
    bool load(uint32_t address, uint32_t& value, uint64_t& clock, uint32_t pc) {
        if (address & (Size - 1)) return accessFault(FaultKind::UnalignedLoad, address, pc);
        if (!read<Size>(address, value, clock)) return accessFault(FaultKind::LoadBusFault, address, pc);
        if constexpr (Observed) observeAccess(address, Size, false, clock, pc);
        return true;
    }
    template <unsigned Size, bool Observed>
    bool store(uint32_t address, uint32_t value, uint64_t& clock, uint32_t pc) {
        if (address & (Size - 1)) return accessFault(FaultKind::UnalignedStore, address, pc);
        if (!write<Size>(address, value, clock)) return accessFault(FaultKind::StoreBusFault, address, pc);
        if constexpr (Observed) observeAccess(address, Size, true, clock, pc);
        return true;
    }
    bool accessFault(FaultKind cause, uint32_t address, uint32_t pc) {
        r[15] = pc;
        raiseFault(cause, address);
        return false;
    }
    void observeAccess(uint32_t address, unsigned size, bool write, uint64_t clock, uint32_t pc) {
        if (!observeAccesses) return;
        cycles = clock;
        r[15] = pc;
        observer->afterAccess(address, size, write);
    }

    // Flags and registers.
    bool n() const { return nBits >> 31; }
    bool z() const { return zResult == 0; }
    bool v() const { return vBits >> 31; }
    void setNZ(uint32_t result) {
        nBits = result;
        zResult = result;
    }
    uint32_t addWithCarry(uint32_t x, uint32_t y, bool carry) {
        uint32_t sum, result;
        const bool carryOut = __builtin_add_overflow(x, y, &sum);
        c = __builtin_add_overflow(sum, uint32_t(carry), &result) | carryOut;
        vBits = (x ^ result) & (y ^ result);
        setNZ(result);
        return result;
    }
    uint32_t apsr() const {
        return uint32_t(n()) << 31 | uint32_t(z()) << 30 | uint32_t(c) << 29 | uint32_t(v()) << 28;
    }
    void setApsr(uint32_t value) {
        nBits = value & 1u << 31;
        zResult = ~value >> 30 & 1;
        c = value >> 29 & 1;
        vBits = value << 3 & 1u << 31;
    }
    uint32_t xpsr() const { return apsr() | uint32_t(thumb) << 24 | ipsr; }
    bool conditionPassed(unsigned cond) const {
        switch (cond) {
        case 0x0:
            return z();
        case 0x1:
            return !z();
        case 0x2:
            return c;
        case 0x3:
            return !c;
        case 0x4:
            return n();
        case 0x5:
            return !n();
        case 0x6:
            return v();
        case 0x7:
            return !v();
        case 0x8:
            return c && !z();
        case 0x9:
            return !c || z();
        case 0xA:
            return n() == v();
        case 0xB:
            return n() != v();
        case 0xC:
            return !z() && n() == v();
        case 0xD:
            return z() || n() != v();
        default:
            return true;
        }
    }

    // Registers as the high-register instructions see them: the PC reads as
    // the instruction's address + 4; SP ignores the low two bits.
    uint32_t readHigh(unsigned reg, uint32_t pc) const { return reg == 15 ? pc + 4 : r[reg]; }
    void writeHigh(unsigned reg, uint32_t value) {
        if (reg == 13)
            setSp(value & ~3u);
        else
            r[reg] = value;
    }
    void setSp(uint32_t value) {
        r[13] = value;
        if (value < lowestSp) lowestSp = value;
    }
    uint32_t msp() const { return usingPsp ? inactiveSp : r[13]; }
    uint32_t psp() const { return usingPsp ? r[13] : inactiveSp; }
    void selectStack(bool psp);

    // Fetch timing. A fetch from the line of the halfword fetched before it
    // is free; one from another line pays the region's wait states. An op
    // carries the wait states of a line start in its cycles, which is what
    // a sequential fetch pays; fetchLine is the line of the last halfword
    // fetched, kept up to date wherever the flow is not sequential.
    //
    // The fetch of the halfword at pc after a branch, an exception or a stop,
    // before its op's cycles are added.
    void fetchOutOfSequence(uint32_t pc, uint64_t& clock) {
        const uint32_t line = pc & lineMask;
        if (line != fetchLine) {
            fetchLine = line;
            clock += code.waitStates;
        }
        clock -= lineStartWaits(pc); // what its op's cycles carry
    }
    // The second halfword of a 32-bit instruction at pc may start a new line.
    void fetchSecondHalf(uint32_t pc, uint64_t& clock) {
        clock += lineStartWaits(pc + 2);
        fetchLine = (pc + 2) & lineMask;
    }
    // What a sequential fetch of the halfword at `address` pays.
    unsigned lineStartWaits(uint32_t address) const {
        return (address & lineMask) == address ? code.waitStates : 0;
    }

    void syncSysTick() {
        if (sysTick.advance(cycles)) exceptions.pend(exception::sysTick);
    }
};

} // namespace emu
