// Between instructions: stops, sleep, exceptions to take, faults.
#include "cpu_state.hpp"

#include <algorithm>

namespace emu {

void Cpu::State::sleep() {
    if (wakeupPending()) return;
    sleeping = true;
    nextEvent = 0;
}

std::optional<StopReason> Cpu::State::serviceEvents() {
    syncSysTick();
    if (stopRequested) {
        // Cleared before refreshEvents(), which would otherwise set nextEvent to 0 for it.
        stopRequested = false;
        refreshEvents();
        return requestedStop;
    }
    if (cycles >= stopCycle) return StopReason::Reached;
    if (sleeping) {
        if (!wakeupPending()) { // sleep on to the next wrap or the stop
            // The max keeps the clock from running backwards. sleeping stays set, so the next pass
            // syncs SysTick at the new count and tests for a wake-up again.
            cycles = std::max(cycles, std::min(stopCycle, sysTick.nextInterruptCycle()));
            return std::nullopt;
        }
        sleeping = false;
    }
    if (const unsigned number = exceptions.preempting(takingPriority()))
        enterException(number);
    else if (!thumb)
        raiseFault(FaultKind::ArmState);
    refreshEvents();
    return std::nullopt;
}

void Cpu::State::refreshEvents() {
    // The loop compares clock >= nextEvent, so 0 brings it back to serviceEvents() before another
    // instruction starts.
    if (stopRequested || sleeping || !thumb || exceptions.preempting(takingPriority())) {
        nextEvent = 0;
        return;
    }
    nextEvent = std::min(stopCycle, sysTick.nextInterruptCycle());
}

void Cpu::State::raiseFault(FaultKind cause) {
    // Resetting the record drops an earlier fault's address, so the overload with an address fills
    // it in after this call. The caller must have stored the PC in r[15] first.
    fault = FaultInfo{};
    fault.cause = cause;
    fault.pc = r[15];
    fault.r = r;
    fault.xpsr = xpsr();
    exceptions.pend(exception::hardFault); // taken if the program is run on
    requestStop(StopReason::Fault, 0);
}

void Cpu::State::raiseFault(FaultKind cause, uint32_t address) {
    raiseFault(cause);
    fault.address = address;
    fault.hasAddress = true;
}

} // namespace emu
