#pragma once
#include <cstdint>

namespace emu {

// The figures of the core's cycle model that are choices rather than
// published facts (see the Timing section of emulator/README.md). The
// defaults model the LPC11U6x as this image configures it.
struct CoreTiming {
    // Extra clocks of every flash access: FLASHTIM + 1 clocks per access, and
    // FLASHCFG keeps its reset value FLASHTIM = 2 (3-clock access).
    unsigned flashWaitStates = 2;
    // Bytes the flash delivers per access and the fetch buffer holds. An
    // instruction fetch within the buffered line is free; a fetch from any
    // other line pays flashWaitStates. A power of two, at least 4.
    unsigned flashLineBytes = 16;
    // MULS in 1 cycle (fast multiplier) or 32 (small multiplier).
    bool fastMultiplier = true;
    // From the last instruction before the exception to the handler's first
    // instruction, with zero wait states (vector fetch extra from flash).
    unsigned exceptionEntryCycles = 15;
    // Unstacking after the instruction that loads EXC_RETURN into the PC.
    unsigned exceptionReturnCycles = 15;
    // Return straight into another pending handler without unstacking.
    unsigned tailChainCycles = 6;
};

} // namespace emu
