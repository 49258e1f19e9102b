#pragma once
#include <cstdint>

namespace emu {

// The machine's notion of now, as devices that count see it: core clock
// cycles since power-on and emulated nanoseconds since power-on.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t cycles() const = 0;
    virtual uint64_t nanos() const = 0;
};

// Interrupt request lines into the NVIC, level sensitive.
class InterruptLines {
public:
    virtual ~InterruptLines() = default;
    virtual void setIrqLine(unsigned irq, bool asserted) = 0;
};

} // namespace emu
