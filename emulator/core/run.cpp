// The instruction loop: fetch through the decode cache and jump to the
// instruction's handler; between instructions, run_control.cpp services the
// events.
#include "cpu_state.hpp"

#include <algorithm>
#include <bit>
#include <iterator>

namespace emu {
namespace {

// Shifts by a register amount (its low byte), with the carry out.
uint32_t shiftLeft(uint32_t x, uint32_t amount, bool& carry) {
    if (amount == 0) return x;
    if (amount < 32) {
        carry = x >> (32 - amount) & 1;
        return x << amount;
    }
    carry = amount == 32 && (x & 1);
    return 0;
}

uint32_t shiftRight(uint32_t x, uint32_t amount, bool& carry) {
    if (amount == 0) return x;
    if (amount < 32) {
        carry = x >> (amount - 1) & 1;
        return x >> amount;
    }
    carry = amount == 32 && (x >> 31);
    return 0;
}

uint32_t shiftArithmetic(uint32_t x, uint32_t amount, bool& carry) {
    if (amount == 0) return x;
    if (amount < 32) {
        carry = x >> (amount - 1) & 1;
        return uint32_t(int32_t(x) >> amount);
    }
    carry = x >> 31;
    return uint32_t(int32_t(x) >> 31);
}

uint32_t rotateRight(uint32_t x, uint32_t amount, bool& carry) {
    if (amount == 0) return x;
    const uint32_t result = std::rotr(x, int(amount & 31));
    carry = result >> 31;
    return result;
}

} // namespace

bool Cpu::State::enterCode(uint32_t pc) {
    Region* region = memory.find(pc);
    if (!region) {
        raiseFault(FaultKind::FetchFromNonExecutable, pc);
        return false;
    }
    code = {region->base, region->size, region->decoded.data(), region->waitStates, region};
    fetchLine = noLine;
    return true;
}

// Decodes the instruction at pc, in the code window, for its slot in the
// decode cache.
Op Cpu::State::decodeAt(uint32_t pc) {
    const uint32_t offset = pc - code.base;
    const uint8_t* bytes = code.region->bytes;
    const uint16_t first = uint16_t(readLittle<2>(bytes + offset));
    const bool wide = isWide(first);
    Op op;
    if (!wide)
        op = decode(pc, first, 0);
    else if (offset + 2 >= code.size)
        op = Op{Kind::FetchFault};
    else
        op = decode(pc, first, uint16_t(readLittle<2>(bytes + offset + 2)));
    op.cycles = uint8_t(baseCycles[size_t(op.kind)] + lineStartWaits(pc));
    op.handler = handlers[size_t(op.kind)];
    memory.noteDecoded(*code.region, offset);
    return op;
}

// Fetch and dispatch, at the end of every handler of the loop below: the
// event check, then (unless the fetch follows the halfword before) the checks
// of the code window and the fetch line, then a jump to the handler that the
// next instruction's op carries. The PC lives in the local pc while
// the loop runs; it is stored to r[15] before anything outside the loop may
// look at it.
#define JUMP_TO_HANDLER                                                                                      \
    clock += op->cycles;                                                                                     \
    a = op->a;                                                                                               \
    b = op->b;                                                                                               \
    goto * op->handler
// In the observed loop, the observer sees every instruction before it runs
// (after the event check and the window check, before its fetch wait
// states) and may stop the run there.
#define OBSERVE                                                                                              \
    if constexpr (Observed) {                                                                                \
        cycles = clock;                                                                                      \
        r[15] = pc;                                                                                          \
        if (!observer->beforeInstruction(pc, clock)) return StopReason::Halted;                              \
    }
#define FETCH                                                                                                \
    do {                                                                                                     \
        if (clock >= nextEvent) goto events;                                                                 \
        if (pc - code.base >= code.size) goto enter;                                                         \
        OBSERVE;                                                                                             \
        fetchOutOfSequence(pc, clock);                                                                       \
        op = &code.decoded[(pc - code.base) >> 1];                                                           \
        sequenceStart = op;                                                                                  \
        JUMP_TO_HANDLER;                                                                                     \
    } while (0)
// The fast loop counts the instructions of a sequence (the ops from
// sequenceStart on, which follow one another in their slots) when it ends:
// those before op, and op itself once it has retired.
#define COUNT_BEFORE_OP                                                                                      \
    if constexpr (!Observed) {                                                                               \
        instructions += uint64_t(op - sequenceStart);                                                        \
        sequenceStart = op;                                                                                  \
    }
#define COUNT_RETIRED                                                                                        \
    if constexpr (!Observed)                                                                                 \
        instructions += uint64_t(op - sequenceStart) + 1;                                                    \
    else                                                                                                     \
        ++instructions

// The ends of a handler: the instruction retires with the PC at target, or
// retires and falls through to the next halfword, whose slot is the next one
// (the slot after the window's end sends the loop back through enterCode),
// or it faulted (or must stop) and the PC stays for the loop to service the
// stop. A 32-bit instruction has fetched its second halfword already.
#define RETIRE_WIDE_AT(target)                                                                               \
    do {                                                                                                     \
        pc = (target);                                                                                       \
        COUNT_RETIRED;                                                                                       \
        FETCH;                                                                                               \
    } while (0)
#define RETIRE_AT(target)                                                                                    \
    do {                                                                                                     \
        fetchLine = pc & lineMask;                                                                           \
        RETIRE_WIDE_AT(target);                                                                              \
    } while (0)
#define RETIRE                                                                                               \
    do {                                                                                                     \
        pc += 2;                                                                                             \
        if constexpr (Observed) ++instructions;                                                              \
        if (clock >= nextEvent) goto eventsInSequence;                                                       \
        ++op;                                                                                                \
        if constexpr (Observed) {                                                                            \
            if (op->kind != Kind::WindowEnd) { /* observed after enterCode */                                \
                fetchLine = (pc - 2) & lineMask;                                                             \
                OBSERVE;                                                                                     \
            }                                                                                                \
        }                                                                                                    \
        JUMP_TO_HANDLER;                                                                                     \
    } while (0)
#define ABANDON goto abandon

// Threaded dispatch: the loop jumps from the fetch straight to the handler of
// the instruction's kind, a label address (a GCC extension) that the cached
// op carries, and every handler does its own fetch and dispatch, which the
// branch predictor can then tell apart. An empty slot of the decode cache is
// a kind of its own whose handler decodes into the slot.
StopReason Cpu::State::run(uint64_t stop) {
    stopCycle = stop;
    refreshEvents();
    return observer ? loop<true>() : loop<false>();
}

template <bool Observed>
StopReason Cpu::State::loop() {
    static const void* const table[] = {
#define EMU_KIND_HANDLER(name) &&op_##name,
        EMU_INSTRUCTION_KINDS(EMU_KIND_HANDLER)
#undef EMU_KIND_HANDLER
    };
    static_assert(sizeof table / sizeof table[0] == size_t(Kind::Count));
    // Every cached op carries its handler in this loop (the other build of
    // the loop has handlers of its own, and ran last unless the table is ours).
    if (handlers[0] != table[0]) {
        std::copy(std::begin(table), std::end(table), handlers.begin());
        memory.setHandlers(handlers);
    }

    uint32_t pc = 0;
    Op* op = nullptr; // the instruction's slot in the decode cache
    const Op* sequenceStart = nullptr;
    unsigned a = 0, b = 0;
    uint64_t clock = cycles; // the cycle count while the loop runs (see read())

dispatch:
    pc = r[15];
    FETCH;
eventsInSequence:
    if constexpr (!Observed) instructions += uint64_t(op - sequenceStart) + 1;
    fetchLine = (pc - 2) & lineMask;
events:
    r[15] = pc;
    cycles = clock;
    if (const auto reason = serviceEvents()) return *reason;
    clock = cycles;
    goto dispatch;
abandon:
    COUNT_BEFORE_OP;
    fetchLine = pc & lineMask;
    r[15] = pc;
    goto dispatch;
enter:
    r[15] = pc;
    enterCode(pc);
    goto dispatch;

op_Undecoded:
    *op = decodeAt(pc);
    JUMP_TO_HANDLER;
op_WindowEnd:
    COUNT_BEFORE_OP;
    goto enter;
op_Undefined:
    r[15] = pc;
    raiseFault(FaultKind::UndefinedInstruction);
    ABANDON;
op_FetchFault:
    r[15] = pc;
    raiseFault(FaultKind::FetchBusFault, pc + 2);
    ABANDON;

op_Movs:
    r[a] = r[b];
    setNZ(r[a]);
    RETIRE;
op_LslImm:
    c = r[b] & op->imm;
    r[a] = r[b] << op->c;
    setNZ(r[a]);
    RETIRE;
op_LsrImm:
    c = r[b] & op->imm;
    r[a] = uint32_t(uint64_t(r[b]) >> op->c);
    setNZ(r[a]);
    RETIRE;
op_AsrImm:
    c = r[b] & op->imm;
    r[a] = uint32_t(int64_t(int32_t(r[b])) >> op->c);
    setNZ(r[a]);
    RETIRE;
op_AddReg:
    r[a] = addWithCarry(r[b], r[op->c], false);
    RETIRE;
op_SubReg:
    r[a] = addWithCarry(r[b], ~r[op->c], true);
    RETIRE;
op_AddImm:
    r[a] = addWithCarry(r[b], op->imm, false);
    RETIRE;
op_SubImm:
    r[a] = addWithCarry(r[b], ~op->imm, true);
    RETIRE;
op_MovImm:
    r[a] = op->imm;
    setNZ(r[a]);
    RETIRE;
op_CmpImm:
    addWithCarry(r[a], ~op->imm, true);
    RETIRE;

op_And:
    r[a] &= r[b];
    setNZ(r[a]);
    RETIRE;
op_Eor:
    r[a] ^= r[b];
    setNZ(r[a]);
    RETIRE;
op_LslReg:
    r[a] = shiftLeft(r[a], r[b] & 0xFF, c);
    setNZ(r[a]);
    RETIRE;
op_LsrReg:
    r[a] = shiftRight(r[a], r[b] & 0xFF, c);
    setNZ(r[a]);
    RETIRE;
op_AsrReg:
    r[a] = shiftArithmetic(r[a], r[b] & 0xFF, c);
    setNZ(r[a]);
    RETIRE;
op_Adc:
    r[a] = addWithCarry(r[a], r[b], c);
    RETIRE;
op_Sbc:
    r[a] = addWithCarry(r[a], ~r[b], c);
    RETIRE;
op_Ror:
    r[a] = rotateRight(r[a], r[b] & 0xFF, c);
    setNZ(r[a]);
    RETIRE;
op_Tst:
    setNZ(r[a] & r[b]);
    RETIRE;
op_Neg:
    r[a] = addWithCarry(0, ~r[b], true);
    RETIRE;
op_CmpReg:
    addWithCarry(r[a], ~r[b], true);
    RETIRE;
op_Cmn:
    addWithCarry(r[a], r[b], false);
    RETIRE;
op_Orr:
    r[a] |= r[b];
    setNZ(r[a]);
    RETIRE;
op_Mul:
    r[a] *= r[b];
    setNZ(r[a]);
    RETIRE;
op_Bic:
    r[a] &= ~r[b];
    setNZ(r[a]);
    RETIRE;
op_Mvn:
    r[a] = ~r[b];
    setNZ(r[a]);
    RETIRE;

op_AddHigh:
    writeHigh(a, r[a] + readHigh(b, pc));
    RETIRE;
op_CmpHigh:
    addWithCarry(readHigh(a, pc), ~readHigh(b, pc), true);
    RETIRE;
op_MovHigh:
    writeHigh(a, readHigh(b, pc));
    RETIRE;
op_AddPc:
    RETIRE_AT((pc + 4 + readHigh(b, pc)) & ~1u);
op_MovPc:
    RETIRE_AT(readHigh(b, pc) & ~1u);
op_Bx : {
    r[15] = pc; // an exception return may fault
    uint32_t next;
    if (!branchExchange(readHigh(b, pc), next, true, clock)) ABANDON;
    RETIRE_AT(next);
}
op_Blx : {
    const uint32_t target = readHigh(b, pc);
    r[14] = (pc + 2) | 1;
    uint32_t next;
    if (!branchExchange(target, next, false, clock)) ABANDON;
    RETIRE_AT(next);
}

op_MovConst:
    r[a] = op->imm;
    RETIRE;
op_AddSpImm:
    r[a] = r[13] + op->imm;
    RETIRE;
op_AdjustSp:
    setSp(r[13] + op->imm);
    RETIRE;
op_Sxth:
    r[a] = uint32_t(int32_t(int16_t(r[b])));
    RETIRE;
op_Sxtb:
    r[a] = uint32_t(int32_t(int8_t(r[b])));
    RETIRE;
op_Uxth:
    r[a] = r[b] & 0xFFFF;
    RETIRE;
op_Uxtb:
    r[a] = r[b] & 0xFF;
    RETIRE;
op_Rev:
    r[a] = __builtin_bswap32(r[b]);
    RETIRE;
op_Rev16:
    r[a] = (r[b] >> 8 & 0x00FF00FF) | (r[b] << 8 & 0xFF00FF00);
    RETIRE;
op_Revsh:
    r[a] = uint32_t(int32_t(int16_t(__builtin_bswap16(uint16_t(r[b])))));
    RETIRE;

op_LdrReg : {
    uint32_t x;
    if (!load<4, Observed>(r[b] + r[op->c], x, clock, pc)) ABANDON;
    r[a] = x;
    RETIRE;
}
op_LdrhReg : {
    uint32_t x;
    if (!load<2, Observed>(r[b] + r[op->c], x, clock, pc)) ABANDON;
    r[a] = x;
    RETIRE;
}
op_LdrbReg : {
    uint32_t x;
    if (!load<1, Observed>(r[b] + r[op->c], x, clock, pc)) ABANDON;
    r[a] = x;
    RETIRE;
}
op_LdrsbReg : {
    uint32_t x;
    if (!load<1, Observed>(r[b] + r[op->c], x, clock, pc)) ABANDON;
    r[a] = uint32_t(int32_t(int8_t(x)));
    RETIRE;
}
op_LdrshReg : {
    uint32_t x;
    if (!load<2, Observed>(r[b] + r[op->c], x, clock, pc)) ABANDON;
    r[a] = uint32_t(int32_t(int16_t(x)));
    RETIRE;
}
op_StrReg:
    if (!store<4, Observed>(r[b] + r[op->c], r[a], clock, pc)) ABANDON;
    RETIRE;
op_StrhReg:
    if (!store<2, Observed>(r[b] + r[op->c], r[a], clock, pc)) ABANDON;
    RETIRE;
op_StrbReg:
    if (!store<1, Observed>(r[b] + r[op->c], r[a], clock, pc)) ABANDON;
    RETIRE;
op_LdrImm : {
    uint32_t x;
    if (!load<4, Observed>(r[b] + op->imm, x, clock, pc)) ABANDON;
    r[a] = x;
    RETIRE;
}
op_LdrhImm : {
    uint32_t x;
    if (!load<2, Observed>(r[b] + op->imm, x, clock, pc)) ABANDON;
    r[a] = x;
    RETIRE;
}
op_LdrbImm : {
    uint32_t x;
    if (!load<1, Observed>(r[b] + op->imm, x, clock, pc)) ABANDON;
    r[a] = x;
    RETIRE;
}
op_StrImm:
    if (!store<4, Observed>(r[b] + op->imm, r[a], clock, pc)) ABANDON;
    RETIRE;
op_StrhImm:
    if (!store<2, Observed>(r[b] + op->imm, r[a], clock, pc)) ABANDON;
    RETIRE;
op_StrbImm:
    if (!store<1, Observed>(r[b] + op->imm, r[a], clock, pc)) ABANDON;
    RETIRE;
op_LdrLit : {
    uint32_t x;
    if (!load<4, Observed>(op->imm, x, clock, pc)) ABANDON;
    r[a] = x;
    RETIRE;
}

op_Push : {
    clock += b;
    const uint32_t base = r[13] - 4 * b;
    uint32_t address = base;
    for (uint32_t list = op->imm; list; list &= list - 1, address += 4)
        if (!store<4, Observed>(address, r[std::countr_zero(list)], clock, pc)) ABANDON;
    setSp(base);
    RETIRE;
}
op_Pop : {
    clock += b;
    uint32_t address = r[13];
    for (uint32_t list = op->imm; list; list &= list - 1, address += 4) {
        uint32_t x;
        if (!load<4, Observed>(address, x, clock, pc)) ABANDON;
        r[std::countr_zero(list)] = x;
    }
    r[13] = address;
    RETIRE;
}
op_PopPc : {
    clock += b;
    uint32_t address = r[13];
    for (uint32_t list = op->imm & 0xFF; list; list &= list - 1, address += 4) {
        uint32_t x;
        if (!load<4, Observed>(address, x, clock, pc)) ABANDON;
        r[std::countr_zero(list)] = x;
    }
    uint32_t target;
    if (!load<4, Observed>(address, target, clock, pc)) ABANDON;
    r[13] = address + 4;
    r[15] = pc; // an exception return may fault
    uint32_t next;
    if (!branchExchange(target, next, true, clock)) ABANDON;
    RETIRE_AT(next);
}
op_Stm : {
    clock += b;
    uint32_t address = r[a];
    for (uint32_t list = op->imm; list; list &= list - 1, address += 4)
        if (!store<4, Observed>(address, r[std::countr_zero(list)], clock, pc)) ABANDON;
    r[a] = address;
    RETIRE;
}
op_Ldm : {
    clock += b;
    uint32_t address = r[a];
    for (uint32_t list = op->imm; list; list &= list - 1, address += 4) {
        uint32_t x;
        if (!load<4, Observed>(address, x, clock, pc)) ABANDON;
        r[std::countr_zero(list)] = x;
    }
    if (op->c) r[a] = address;
    RETIRE;
}

op_B:
    RETIRE_AT(op->imm);
op_BCond:
    if (!conditionPassed(a)) RETIRE;
    clock += 1;
    RETIRE_AT(op->imm);
op_Bl:
    fetchSecondHalf(pc, clock);
    r[14] = (pc + 4) | 1;
    RETIRE_WIDE_AT(op->imm);
op_Svc:
    r[15] = pc; // for an escalation to a fault
    if (!callSupervisor()) ABANDON;
    RETIRE;
op_Bkpt:
    cycles = clock; // a debugger or semihosting may read the counts and registers
    r[15] = pc;
    COUNT_BEFORE_OP;
    if (!breakpoints || !breakpoints->onBreakpoint(owner, uint8_t(op->imm))) {
        raiseFault(FaultKind::BreakpointWithoutDebugger);
        ABANDON;
    }
    clock = cycles;
    RETIRE_AT(r[15] != pc ? r[15] : pc + 2); // the handler may move the PC

op_Cpsie:
    primask = false;
    refreshEvents();
    RETIRE;
op_Cpsid:
    primask = true;
    RETIRE;
op_Nop:
    RETIRE;
op_Wfi:
    sleep();
    RETIRE;
op_Wfe:
    if (eventRegister)
        eventRegister = false;
    else
        sleep();
    RETIRE;
op_Sev:
    eventRegister = true;
    RETIRE;
op_Msr:
    fetchSecondHalf(pc, clock);
    writeSpecial(b, r[a]);
    RETIRE_WIDE_AT(pc + 4);
op_Mrs:
    fetchSecondHalf(pc, clock);
    r[a] = readSpecial(b);
    RETIRE_WIDE_AT(pc + 4);
op_Barrier:
    fetchSecondHalf(pc, clock);
    RETIRE_WIDE_AT(pc + 4);
}

#undef JUMP_TO_HANDLER
#undef OBSERVE
#undef FETCH
#undef COUNT_BEFORE_OP
#undef COUNT_RETIRED
#undef RETIRE_WIDE_AT
#undef RETIRE_AT
#undef RETIRE
#undef ABANDON

// BX and POP {..., PC}: interworking, and in Handler mode an EXC_RETURN
// value returns from the exception. BLX passes mayReturn = false.
bool Cpu::State::branchExchange(uint32_t target, uint32_t& next, bool mayReturn, uint64_t& clock) {
    if (mayReturn && ipsr != 0 && target >= 0xF0000000) {
        cycles = clock;
        const bool returned = exceptionReturn(target);
        clock = cycles;
        if (!returned) return false;
        next = r[15];
        return true;
    }
    if (!(target & 1)) { // the next instruction faults, as EPSR.T is clear
        thumb = false;
        nextEvent = 0;
    }
    next = target & ~1u;
    return true;
}

// SVC must be taken at once; at or below the running priority it escalates.
bool Cpu::State::callSupervisor() {
    if (exceptions.priority(exception::svcall) >= exceptions.executionPriority(primask)) {
        raiseFault(FaultKind::SvcEscalated);
        return false;
    }
    exceptions.pend(exception::svcall);
    nextEvent = 0;
    return true;
}

} // namespace emu
