#pragma once
#include "devices/clock.hpp"

#include <array>
#include <cstdint>

namespace emu::test {

// A clock that tests set by hand.
struct FakeClock : Clock {
    uint64_t cycle = 0;
    uint64_t ns = 0;
    uint64_t cycles() const override { return cycle; }
    uint64_t nanos() const override { return ns; }
};

// Records the level of every interrupt line.
struct FakeLines : InterruptLines {
    std::array<bool, 32> line{};
    void setIrqLine(unsigned irq, bool asserted) override { line[irq] = asserted; }
};

} // namespace emu::test
