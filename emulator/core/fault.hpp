#pragma once
#include <array>
#include <cstdint>

namespace emu {

// What made the program fault.
enum class FaultKind {
    UndefinedInstruction,
    UnalignedLoad,
    UnalignedStore,
    LoadBusFault,
    StoreBusFault,
    FetchBusFault,
    FetchFromNonExecutable,
    ArmState,
    BreakpointWithoutDebugger,
    SvcEscalated,
    StackingBusFault,
    UnstackingBusFault,
    VectorFetchBusFault,
    InvalidExcReturn,
    ReturnToHandlerWithNoActive,
    ReturnToThreadWithActive,
    StackedIpsrMismatch,
};

// The words reports use for a fault kind.
const char* faultText(FaultKind kind);

struct FaultInfo {
    FaultKind cause = FaultKind::UndefinedInstruction;
    uint32_t pc = 0;      // address of the faulting instruction
    uint32_t address = 0; // faulting data address, when there is one
    bool hasAddress = false;
    std::array<uint32_t, 16> r{}; // r0..r15 at the fault (r13 = the active SP, r15 = pc)
    uint32_t xpsr = 0;
};

} // namespace emu
