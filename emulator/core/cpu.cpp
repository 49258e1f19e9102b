/*
 * Implements the core's outer face: building and resetting its state, attaching a direct device,
 * registers, stop requests, debugger access to memory and restoring a snapshot. Most of the Cpu
 * methods forward to one heap-allocated State that the Cpu owns. Two things are kept in step
 * throughout: code already decoded from memory must be dropped when the bytes under it change, and
 * the next event must be worked out again, or made due at once, when something the run loop waits
 * for changes.
 */
#include "cpu_state.hpp"

#include <bit>
#include <stdexcept>

namespace emu {
namespace {

// Cycles of each instruction kind with zero wait states, before the
// additions made while it runs: + N registers for LDM, STM, PUSH and POP,
// + 1 for a taken conditional branch, + wait states of flash and devices.
std::array<uint8_t, size_t(Kind::Count)> baseCycleTable(const CoreTiming& timing) {
    // Kinds that no call below names keep a cost of 0. The entries are only a base: a PUSH of
    // three registers starts from 1 and comes to 1 + 3 = 4 cycles.
    std::array<uint8_t, size_t(Kind::Count)> table{};
    auto set = [&](std::initializer_list<Kind> kinds, uint8_t cycles) {
        for (Kind kind : kinds) table[size_t(kind)] = cycles;
    };
    set({Kind::Movs,     Kind::LslImm,  Kind::LsrImm,  Kind::AsrImm,  Kind::AddReg,   Kind::SubReg,
         Kind::AddImm,   Kind::SubImm,  Kind::MovImm,  Kind::CmpImm,  Kind::And,      Kind::Eor,
         Kind::LslReg,   Kind::LsrReg,  Kind::AsrReg,  Kind::Adc,     Kind::Sbc,      Kind::Ror,
         Kind::Tst,      Kind::Neg,     Kind::CmpReg,  Kind::Cmn,     Kind::Orr,      Kind::Bic,
         Kind::Mvn,      Kind::AddHigh, Kind::CmpHigh, Kind::MovHigh, Kind::MovConst, Kind::AddSpImm,
         Kind::AdjustSp, Kind::Sxth,    Kind::Sxtb,    Kind::Uxth,    Kind::Uxtb,     Kind::Rev,
         Kind::Rev16,    Kind::Revsh},
        1);
    set({Kind::Mul}, timing.fastMultiplier ? 1 : 32);
    set({Kind::AddPc, Kind::MovPc, Kind::Bx, Kind::Blx, Kind::B}, 2);
    set({Kind::BCond}, 1);
    set({Kind::Bl}, 3);
    set({Kind::LdrReg, Kind::LdrhReg, Kind::LdrbReg, Kind::LdrsbReg, Kind::LdrshReg, Kind::StrReg,
         Kind::StrhReg, Kind::StrbReg, Kind::LdrImm, Kind::LdrhImm, Kind::LdrbImm, Kind::StrImm,
         Kind::StrhImm, Kind::StrbImm, Kind::LdrLit},
        2);
    set({Kind::Push, Kind::Pop, Kind::Stm, Kind::Ldm}, 1);
    set({Kind::PopPc}, 3);
    set({Kind::Msr, Kind::Mrs, Kind::Barrier}, 3);
    set({Kind::Cpsie, Kind::Cpsid, Kind::Nop, Kind::Wfi, Kind::Wfe, Kind::Sev, Kind::Bkpt}, 1);
    // SVC costs its exception entry; Undefined and FetchFault stop the run.
    return table;
}

} // namespace

Cpu::State::State(Cpu& owner, Bus& bus, std::span<const MemoryRegion> regions, const CoreTiming& timing)
    : owner(owner), bus(bus), timing(timing), memory(regions, timing.flashWaitStates),
      lineMask(~(timing.flashLineBytes - 1)), baseCycles(baseCycleTable(timing)) {
    if (timing.flashLineBytes < 4 || !std::has_single_bit(timing.flashLineBytes))
        throw std::invalid_argument("flash line size must be a power of two of at least 4 bytes");
}

// Starts the program from the two vector words at address 0. The cycle and instruction counts are
// not cleared here.
void Cpu::State::reset() {
    memory.forgetWritableCode();
    code = {};
    fetchLine = noLine;
    exceptions.reset();
    sysTick.reset();
    r = {};
    r[14] = 0xFFFFFFFF;
    inactiveSp = 0;
    setApsr(0);
    ipsr = 0;
    primask = spsel = usingPsp = false;
    eventRegister = sleeping = false;
    vtor = scr = 0;
    stopRequested = false;
    fault = {};
    exitCode = 0;
    // Both stay 0 if no memory answers at these addresses, as a failed peek leaves its output
    // alone. An entry word of 0x101 sets the Thumb state and starts at 0x100; the low bit is never
    // part of the PC.
    uint32_t sp = 0, entry = 0;
    peek(0, 4, sp);
    peek(4, 4, entry);
    setSp(sp & ~3u);
    thumb = entry & 1;
    r[15] = entry & ~1u;
}

void Cpu::State::requestStop(StopReason reason, int code) {
    if (stopRequested && requestedStop == StopReason::Fault)
        return; // a fault outranks what a handler asked for in the same instruction
    stopRequested = true;
    requestedStop = reason;
    if (reason == StopReason::Exit) exitCode = code;
    // No cycle count is below 0, so the next event is due at once and the request need not wait
    // for a later one.
    nextEvent = 0;
}

// Also refuses an access that starts inside a region but runs past its end: in 32 KB of RAM, 4
// bytes at offset 0x7FFE would need 0x8002 bytes, more than 0x8000.
Region* Cpu::State::regionHolding(uint32_t address, unsigned size) {
    Region* region = memory.find(address);
    return region && address - region->base + size <= region->size ? region : nullptr;
}

// Builds the value from bytes, lowest address first, so neither alignment nor the host's byte
// order matters. It reads memory regions only and never goes to the bus, so looking at an address
// cannot disturb a device.
bool Cpu::State::peek(uint32_t address, unsigned size, uint32_t& value) {
    const Region* region = regionHolding(address, size);
    if (!region) return false;
    value = 0;
    for (unsigned i = 0; i < size; ++i)
        value |= uint32_t(region->bytes[address - region->base + i]) << (8 * i);
    return true;
}

Cpu::Cpu(Bus& bus, std::span<const MemoryRegion> regions, const CoreTiming& timing)
    : s_(new State(*this, bus, regions, timing)) {}

Cpu::~Cpu() { delete s_; }

const CoreTiming& Cpu::timing() const { return s_->timing; }
void Cpu::attachIoPort(uint32_t base, uint32_t size, IoPort& device) {
    // A word store for every word of the window: the device's own, else one
    // through write().
    constexpr auto throughWrite = [](void* context, uint32_t offset, uint32_t value) {
        return static_cast<IoPort*>(context)->write(offset, 4, value);
    };
    auto& port = s_->ioPort;
    port.base = base;
    port.size = size;
    port.device = &device;
    // Every word gets a usable function first, so a store needs no test for a missing one. The
    // device's own functions then replace theirs: with `from` 0x2000, entry 3 lands on word 0x803,
    // offset 0x200C. An entry outside the window makes at() throw.
    port.words.assign(size / 4, {throughWrite, &device});
    const IoPort::WordStores own = device.wordStores();
    for (size_t i = 0; i < own.words.size(); ++i)
        if (own.words[i].store) port.words.at(own.from / 4 + i) = own.words[i];
}
void Cpu::reset() { s_->reset(); }
StopReason Cpu::run(uint64_t stopCycle) { return s_->run(stopCycle); }

// Can only bring the end of the run closer; a later cycle is ignored. The events are refreshed
// because the next one may lie beyond the new end.
void Cpu::limitRun(uint64_t stopCycle) {
    if (stopCycle < s_->stopCycle) {
        s_->stopCycle = stopCycle;
        s_->refreshEvents();
    }
}

uint64_t Cpu::cycles() const { return s_->cycles; }
uint64_t Cpu::instructions() const { return s_->instructions; }

void Cpu::setIrqLine(unsigned irq, bool asserted) {
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined. A
    // line already at the level asked for costs no refresh.
    if (irq >= 32 || bool(s_->exceptions.lines() >> irq & 1) == asserted) return;
    s_->exceptions.setLine(irq, asserted);
    s_->refreshEvents();
}

void Cpu::setBreakpointHandler(BreakpointHandler* handler) { s_->breakpoints = handler; }
void Cpu::setObserver(ExecutionObserver* observer) {
    s_->observer = observer;
    // The observer is asked once, here; if its answer changes later, it has to be set again to
    // take effect.
    s_->observeAccesses = observer && observer->watchesAccesses();
}

// Called after the bytes have changed, so that neither the decoded code nor the observer goes on
// with the old instructions.
void Cpu::State::codeStored(Region& region, uint32_t address, unsigned size) {
    memory.invalidate(region, address, size);
    if (observer) observer->codeChanged(address, size);
}
void Cpu::requestStop(StopReason reason, int exitCode) { s_->requestStop(reason, exitCode); }

uint32_t Cpu::reg(unsigned n) const { return n < 16 ? s_->r[n] : 0; }

// SP is kept word aligned and the PC halfword aligned, as elsewhere in the core. Writing the PC
// leaves the Thumb state alone, and numbers above 15 are ignored.
void Cpu::setReg(unsigned n, uint32_t value) {
    if (n == 13)
        s_->setSp(value & ~3u);
    else if (n == 15)
        s_->r[15] = value & ~1u;
    else if (n < 16)
        s_->r[n] = value;
}

uint32_t Cpu::xpsr() const { return s_->xpsr(); }
void Cpu::setXpsr(uint32_t value) {
    s_->setApsr(value);
    // Bit 24 of xPSR is the Thumb bit.
    s_->thumb = value >> 24 & 1;
    s_->refreshEvents();
}

uint32_t Cpu::special(unsigned sysm) const { return s_->readSpecial(sysm); }
void Cpu::setSpecial(unsigned sysm, uint32_t value) { s_->writeSpecial(sysm, value); }

uint32_t Cpu::lowestSp() const { return s_->lowestSp; }
const FaultInfo& Cpu::fault() const { return s_->fault; }
int Cpu::exitCode() const { return s_->exitCode; }

bool Cpu::peek(uint32_t address, unsigned size, uint32_t& value) { return s_->peek(address, size, value); }

// Does not look at whether the region is writable, so a debugger can patch flash too. An access
// that does not fit in one region changes nothing.
bool Cpu::poke(uint32_t address, unsigned size, uint32_t value) {
    Region* region = s_->regionHolding(address, size);
    if (!region) return false;
    for (unsigned i = 0; i < size; ++i) region->bytes[address - region->base + i] = uint8_t(value >> (8 * i));
    s_->codeStored(*region, address, size);
    return true;
}

void Cpu::state(StateWriter& out) { s_->state(out); }

// The fields are read first, then the decoded code is dropped, since it may belong to the bytes
// from before the restore.
void Cpu::state(StateReader& in) {
    s_->state(in);
    s_->memory.forgetAllCode();
    // The window of the code the PC was in, as it was: entering it anew
    // would forget the fetch line.
    Region* region = s_->code.size ? s_->memory.find(s_->code.base) : nullptr;
    // The window holds host pointers, which are taken afresh from the region that now matches the
    // restored base and size. Without an exact match it is left empty.
    if (region && region->base == s_->code.base && region->size == s_->code.size)
        s_->code = {region->base, region->size, region->decoded.data(), region->waitStates, region};
    else
        s_->code = {};
    // Makes the next event due at once, so that it is worked out from the restored state.
    s_->nextEvent = 0;
}

} // namespace emu
