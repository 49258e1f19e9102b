// Exception entry, tail-chaining and return, as ARMv6-M defines them.
#include "cpu_state.hpp"

namespace emu {

void Cpu::State::selectStack(bool psp) {
    if (psp == usingPsp) return;
    const uint32_t other = inactiveSp;
    inactiveSp = r[13];
    usingPsp = psp;
    setSp(other);
}

// Stacks the 8-word frame on the active stack (8-byte aligned, the
// realignment recorded in bit 9 of the stacked xPSR) and starts the handler.
// An exception of higher priority that becomes pending during the stacking
// is taken instead (late arrival).
bool Cpu::State::enterException(unsigned number) {
    const uint64_t from = cycles;
    const uint32_t returnAddress = r[15];
    const uint32_t sp = r[13];
    const uint32_t frame = (sp - 32) & ~7u;
    const uint32_t words[8] = {r[0], r[1], r[2], r[3], r[12], r[14], returnAddress, xpsr() | (sp & 4) << 7};
    for (unsigned i = 0; i < 8; ++i) {
        if (!write<4>(frame + 4 * i, words[i])) {
            raiseFault(FaultKind::StackingBusFault, frame + 4 * i);
            return false;
        }
    }
    cycles += timing.exceptionEntryCycles;
    syncSysTick();
    if (const unsigned late = exceptions.preempting(exceptions.priority(number))) number = late;
    setSp(frame);
    r[14] = ipsr != 0 ? exc_return::handler : usingPsp ? exc_return::threadPsp : exc_return::threadMsp;
    selectStack(false);
    spsel = false;
    if (!startHandler(number)) return false;
    if (observer) observer->exceptionEntered(number, from);
    return true;
}

bool Cpu::State::startHandler(unsigned number) {
    const uint32_t address = vtor + 4 * number;
    uint32_t vector;
    if (!read<4>(address, vector)) {
        raiseFault(FaultKind::VectorFetchBusFault, address);
        return false;
    }
    exceptions.activate(number);
    ipsr = number;
    thumb = vector & 1;
    r[15] = vector & ~1u;
    return true;
}

// Called with EXC_RETURN loaded into the PC in Handler mode. With another
// exception pending that can run at the priority returned to, its handler
// starts at once without unstacking (tail-chaining).
bool Cpu::State::exceptionReturn(uint32_t excReturn) {
    const bool toHandler = excReturn == exc_return::handler;
    const bool toPsp = excReturn == exc_return::threadPsp;
    if (!toHandler && !toPsp && excReturn != exc_return::threadMsp) {
        raiseFault(FaultKind::InvalidExcReturn, excReturn);
        return false;
    }
    exceptions.deactivate(ipsr);
    if (toHandler != exceptions.anyActive()) {
        raiseFault(toHandler ? FaultKind::ReturnToHandlerWithNoActive : FaultKind::ReturnToThreadWithActive,
                   excReturn);
        return false;
    }
    eventRegister = true;
    if (const unsigned number = exceptions.preempting(takingPriority())) {
        if (observer) observer->exceptionReturned();
        const uint64_t from = cycles;
        cycles += timing.tailChainCycles;
        r[14] = excReturn;
        if (!startHandler(number)) return false;
        if (observer) observer->exceptionEntered(number, from);
        refreshEvents();
        return true;
    }
    const uint32_t frame = toPsp ? psp() : msp();
    uint32_t words[8];
    for (unsigned i = 0; i < 8; ++i) {
        if (!read<4>(frame + 4 * i, words[i])) {
            raiseFault(FaultKind::UnstackingBusFault, frame + 4 * i);
            return false;
        }
    }
    cycles += timing.exceptionReturnCycles;
    const uint32_t psr = words[7];
    r[0] = words[0];
    r[1] = words[1];
    r[2] = words[2];
    r[3] = words[3];
    r[12] = words[4];
    r[14] = words[5];
    r[15] = words[6] & ~1u;
    setApsr(psr);
    thumb = psr >> 24 & 1;
    ipsr = psr & 0x3F;
    spsel = toPsp;
    selectStack(toPsp);
    r[13] = (frame + 32) | (psr >> 7 & 4);
    if ((ipsr != 0) != toHandler) {
        raiseFault(FaultKind::StackedIpsrMismatch, excReturn);
        return false;
    }
    constexpr uint32_t sleepOnExit = 1u << 1;
    if (!toHandler && (scr & sleepOnExit)) sleeping = true;
    if (observer) observer->exceptionReturned();
    refreshEvents();
    return true;
}

// WFI and WFE wake on an exception that would preempt if PRIMASK were clear.
bool Cpu::State::wakeupPending() const {
    return exceptions.preempting(exceptions.executionPriority(false)) != 0;
}

} // namespace emu
