// The instruction loop: fetch through the decode cache and jump to the
// instruction's handler; between instructions, run_control.cpp services the
// events. This file is the loop's skeleton (fetch, dispatch, timing and
// counting); the handlers, the instructions' semantics, are grouped by kind
// in instructions/ and included into the loop's body, since a threaded
// dispatch jumps to labels of one function.
#include "cpu_state.hpp"
#include "instructions/shifts.hpp"

#include <algorithm>
#include <bit>
#include <iterator>

namespace emu {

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

    // The instructions, in the order of the kinds' list.
#include "instructions/data_processing.inc"
#include "instructions/high_registers.inc"
#include "instructions/miscellaneous.inc"
#include "instructions/load_store.inc"
#include "instructions/load_store_multiple.inc"
#include "instructions/branch.inc"
#include "instructions/system.inc"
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
