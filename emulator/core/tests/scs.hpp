#pragma once
// Addresses of the system control space registers the tests use, and
// single-instruction accesses to them from the test.
#include "machine.hpp"

namespace emu::test::scs {

constexpr uint32_t sysTickCtrl = 0xE000E010, sysTickLoad = 0xE000E014, sysTickVal = 0xE000E018;
constexpr uint32_t sysTickCalib = 0xE000E01C;
constexpr uint32_t iser = 0xE000E100, icer = 0xE000E180, ispr = 0xE000E200, icpr = 0xE000E280;
constexpr uint32_t ipr0 = 0xE000E400;
constexpr uint32_t cpuid = 0xE000ED00, icsr = 0xE000ED04, vtor = 0xE000ED08, aircr = 0xE000ED0C;
constexpr uint32_t scr = 0xE000ED10, ccr = 0xE000ED14, shpr2 = 0xE000ED1C, shpr3 = 0xE000ED20;
constexpr uint32_t pendSvSet = 1u << 28;

// Runs one LDR or STR at a scratch address in RAM; r0 and r1 are used.
inline constexpr uint32_t scratch = Machine::ramBase + 0x7000;

inline uint32_t read(Machine& m, uint32_t address) {
    m.put(scratch, {thumb::ldr(0, 1, 0)});
    m.cpu.setReg(1, address);
    m.cpu.setReg(15, scratch);
    m.step();
    return m.cpu.reg(0);
}

inline void write(Machine& m, uint32_t address, uint32_t value) {
    m.put(scratch, {thumb::str(0, 1, 0)});
    m.cpu.setReg(0, value);
    m.cpu.setReg(1, address);
    m.cpu.setReg(15, scratch);
    m.step();
}

} // namespace emu::test::scs
