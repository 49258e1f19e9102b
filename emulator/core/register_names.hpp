#pragma once

namespace emu {

// The names of r0..r15 as Cpu::reg numbers them, then the xPSR's.
inline constexpr const char* kRegisterNames[17] = {"r0", "r1",  "r2",  "r3",  "r4", "r5", "r6", "r7",  "r8",
                                                   "r9", "r10", "r11", "r12", "sp", "lr", "pc", "xpsr"};

} // namespace emu
