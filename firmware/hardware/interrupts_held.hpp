#pragma once
// Interrupts held off for the life of the guard and then restored as they
// were, so that a guard taken while they are already held leaves them held.
#include <cstdint>

namespace up_nivra::up_hardware {

class uc_InterruptsHeld {
public:
    uc_InterruptsHeld() { __asm__ volatile("mrs %0, primask\n\tcpsid i" : "=r"(primask_)::"memory"); }
    ~uc_InterruptsHeld() { __asm__ volatile("msr primask, %0" ::"r"(primask_) : "memory"); }
    uc_InterruptsHeld(const uc_InterruptsHeld&) = delete;
    uc_InterruptsHeld& operator=(const uc_InterruptsHeld&) = delete;

private:
    uint32_t primask_;
};

} // namespace up_nivra::up_hardware
