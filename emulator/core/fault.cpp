/*
 * Turns a fault kind into fixed English text for reports. It keeps no state, and the strings are
 * literals, so callers may hold the pointer indefinitely and must not free it.
 */
#include "fault.hpp"

namespace emu {

const char* faultText(FaultKind kind) {
    // There is no default case, so a compiler with switch warnings on can point out an enumerator
    // added without a text.
    switch (kind) {
    case FaultKind::UndefinedInstruction:
        return "undefined instruction";
    case FaultKind::UnalignedLoad:
        return "unaligned load";
    case FaultKind::UnalignedStore:
        return "unaligned store";
    case FaultKind::LoadBusFault:
        return "bus fault on load";
    case FaultKind::StoreBusFault:
        return "bus fault on store";
    case FaultKind::FetchBusFault:
        return "bus fault on instruction fetch";
    case FaultKind::FetchFromNonExecutable:
        return "instruction fetch from a non-executable address";
    case FaultKind::ArmState:
        return "execution in ARM state (branch to an even address)";
    case FaultKind::BreakpointWithoutDebugger:
        return "breakpoint without a debugger";
    // Equal priority escalates as well: callSupervisor() compares with >=, so an SVC at 64 under a
    // handler at 64 ends here.
    case FaultKind::SvcEscalated:
        return "SVC escalated to HardFault (SVCall priority not above the running priority)";
    case FaultKind::StackingBusFault:
        return "bus fault on exception stacking";
    case FaultKind::UnstackingBusFault:
        return "bus fault on exception unstacking";
    case FaultKind::VectorFetchBusFault:
        return "bus fault on vector fetch";
    case FaultKind::InvalidExcReturn:
        return "invalid EXC_RETURN";
    case FaultKind::ReturnToHandlerWithNoActive:
        return "exception return to Handler mode with no active exception";
    case FaultKind::ReturnToThreadWithActive:
        return "exception return to Thread mode with exceptions still active";
    case FaultKind::StackedIpsrMismatch:
        return "exception return with a stacked IPSR that does not match the mode";
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer.
    return "unknown fault";
}

} // namespace emu
