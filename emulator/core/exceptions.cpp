/*
 * Tracks pending, active and enabled exceptions and picks the one to take next. Interrupts are
 * pending through a latch or through the live level of their line, which pendingIrqs() merges, so
 * a line still asserted when its handler ends makes its interrupt pending again. A number found by
 * preempting() goes to activate() on entry and to deactivate() on return; the active set in
 * between sets executionPriority(), the bar for the next choice.
 */
#include "exceptions.hpp"

#include <bit>

namespace emu {

void Exceptions::reset() {
    // The latches are wiped too, but a line still asserted is pending again at once through its
    // level.
    const uint32_t lines = lines_;
    *this = Exceptions{};
    lines_ = lines;
}

void Exceptions::setLine(unsigned irq, bool asserted) {
    const uint32_t bit = 1u << irq;
    if (asserted && !(lines_ & bit))
        latched_ |= bit; // an assertion is latched: it stays pending if the line drops early
    lines_ = asserted ? lines_ | bit : lines_ & ~bit;
}

void Exceptions::pend(unsigned number) {
    if (number >= exception::firstIrq)
        latched_ |= 1u << (number - exception::firstIrq);
    else
        systemPending_ |= 1u << number;
}

void Exceptions::unpend(unsigned number) {
    // Clears the latch only: an asserted line keeps its interrupt pending unless that interrupt is
    // active.
    if (number >= exception::firstIrq)
        latched_ &= ~(1u << (number - exception::firstIrq));
    else
        systemPending_ &= ~(1u << number);
}

bool Exceptions::isPending(unsigned number) const {
    if (number >= exception::firstIrq) return pendingIrqs() >> (number - exception::firstIrq) & 1;
    return systemPending_ >> number & 1;
}

uint32_t Exceptions::irqPriorityWord(unsigned index) const {
    uint32_t value = 0;
    for (unsigned i = 0; i < 4; ++i) value |= uint32_t(irqPriority_[index * 4 + i]) << (8 * i);
    return value;
}

void Exceptions::setIrqPriorityWord(unsigned index, uint32_t value) {
    for (unsigned i = 0; i < 4; ++i) irqPriority_[index * 4 + i] = uint8_t(value >> (8 * i)) & 0xC0;
}

void Exceptions::setShpr3(uint32_t value) {
    sysTickPriority_ = uint8_t(value >> 24) & 0xC0;
    pendSvPriority_ = uint8_t(value >> 16) & 0xC0;
}

int Exceptions::priority(unsigned number) const {
    switch (number) {
    case exception::nmi:
        return -2;
    case exception::hardFault:
        return -1;
    case exception::svcall:
        return svcPriority_;
    case exception::pendSv:
        return pendSvPriority_;
    case exception::sysTick:
        return sysTickPriority_;
    default:
        return number >= exception::firstIrq ? irqPriority_[number - exception::firstIrq] : 0;
    }
}

int Exceptions::executionPriority(bool primask) const {
    int running = threadPriority;
    for (uint64_t active = active_; active; active &= active - 1) {
        const int p = priority(unsigned(std::countr_zero(active)));
        if (p < running) running = p;
    }
    // At 0, only NMI and HardFault, at -2 and -1, can still preempt.
    if (primask && running > 0) running = 0;
    return running;
}

unsigned Exceptions::preempting(int runningPriority) const {
    unsigned best = 0;
    int bestPriority = runningPriority;
    const uint64_t pending = systemPending_ | uint64_t(pendingIrqs() & enabled_) << exception::firstIrq;
    for (uint64_t rest = pending; rest; rest &= rest - 1) {
        const unsigned number = unsigned(std::countr_zero(rest));
        const int p = priority(number);
        // The strict comparison keeps equal priorities from preempting. Numbers come in ascending
        // order, so with 19 and 21 both pending at 64, 19 wins.
        if (p < bestPriority) {
            best = number;
            bestPriority = p;
        }
    }
    return best;
}

void Exceptions::activate(unsigned number) {
    unpend(number);
    active_ |= uint64_t(1) << number;
}

void Exceptions::deactivate(unsigned number) { active_ &= ~(uint64_t(1) << number); }

} // namespace emu
