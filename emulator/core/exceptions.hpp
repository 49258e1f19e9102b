#pragma once
#include <cstdint>

namespace emu {

// Exception numbers of ARMv6-M.
namespace exception {
constexpr unsigned nmi = 2, hardFault = 3, svcall = 11, pendSv = 14, sysTick = 15, firstIrq = 16;
}

// Pending, active, enable and priority state of every exception: the NVIC
// and the priority fields of the system handlers. Priorities are the
// M0+'s two bits per exception (0, 64, 128, 192); NMI is -2, HardFault -1
// and Thread mode without any active exception runs at 256.
class Exceptions {
public:
    static constexpr int threadPriority = 256;

    void reset(); // all but the interrupt line levels, which are inputs

    // Interrupt lines, level sensitive: an asserted line keeps its
    // interrupt pending, except while its handler runs.
    void setLine(unsigned irq, bool asserted);
    uint32_t lines() const { return lines_; }

    void pend(unsigned number);
    void unpend(unsigned number);
    bool isPending(unsigned number) const;

    // NVIC registers.
    uint32_t enabledIrqs() const { return enabled_; }
    void enableIrqs(uint32_t mask) { enabled_ |= mask; }
    void disableIrqs(uint32_t mask) { enabled_ &= ~mask; }
    uint32_t pendingIrqs() const { return latched_ | (lines_ & ~activeIrqs()); }
    void pendIrqs(uint32_t mask) { latched_ |= mask; }
    void unpendIrqs(uint32_t mask) { latched_ &= ~mask; }
    uint32_t irqPriorityWord(unsigned index) const; // IPR0..7
    void setIrqPriorityWord(unsigned index, uint32_t value);
    uint32_t shpr2() const { return uint32_t(svcPriority_) << 24; }
    void setShpr2(uint32_t value) { svcPriority_ = uint8_t(value >> 24) & 0xC0; }
    uint32_t shpr3() const { return uint32_t(sysTickPriority_) << 24 | uint32_t(pendSvPriority_) << 16; }
    void setShpr3(uint32_t value);

    int priority(unsigned number) const;
    // The priority the core runs at: the highest (lowest value) of the
    // active exceptions, raised to 0 by PRIMASK.
    int executionPriority(bool primask) const;
    // The pending, enabled exception that would preempt a context running
    // at the given priority: the highest priority one, the lowest number
    // among equals. 0 when there is none.
    unsigned preempting(int runningPriority) const;

    void activate(unsigned number); // taken: active, and no longer pending
    void deactivate(unsigned number);
    bool anyActive() const { return active_ != 0; }

    template <class Archive>
    void state(Archive& a) {
        a(lines_, enabled_, latched_, systemPending_, active_, irqPriority_, svcPriority_, pendSvPriority_,
          sysTickPriority_);
    }

private:
    uint32_t activeIrqs() const { return uint32_t(active_ >> exception::firstIrq); }

    uint32_t lines_ = 0;
    uint32_t enabled_ = 0;
    uint32_t latched_ = 0;       // pending bits of the interrupts set by ISPR or a line's assertion
    uint32_t systemPending_ = 0; // pending bits of exceptions 2..15
    uint64_t active_ = 0;        // by exception number
    uint8_t irqPriority_[32] = {};
    uint8_t svcPriority_ = 0, pendSvPriority_ = 0, sysTickPriority_ = 0;
};

} // namespace emu
