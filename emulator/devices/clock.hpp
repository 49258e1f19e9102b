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

// A device that acts at cycles of its own, such as a timer reaching a match.
// The machine that runs it ends its run slices no later than
// nextEventCycle(), asks again after every register write, and calls sync()
// at the end of each slice.
class TimedDevice {
public:
    virtual ~TimedDevice() = default;
    // The next cycle at which the device acts; UINT64_MAX when it never will.
    virtual uint64_t nextEventCycle() const = 0;
    // Brings the device up to the clock's current cycle.
    virtual void sync() = 0;
};

} // namespace emu
