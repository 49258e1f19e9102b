/*
 * Each encoder packs register numbers and an immediate into the bit fields of one Thumb
 * instruction, so tests can list code as plain halfwords. 32-bit instructions come back as a pair,
 * first halfword first. Load and store offsets are given in bytes and scaled here, branch targets
 * as absolute addresses. Registers and most immediates are not masked: a value too big for its
 * field spills into the neighbouring one and encodes another instruction.
 */
#pragma once
// Encoders of the Thumb instructions the core's tests assemble by hand.
#include <cstdint>
#include <utility>

namespace thumb {

constexpr uint16_t movs(unsigned rd, unsigned imm8) { return uint16_t(0x2000 | rd << 8 | imm8); }
constexpr uint16_t cmp(unsigned rn, unsigned imm8) { return uint16_t(0x2800 | rn << 8 | imm8); }
constexpr uint16_t adds(unsigned rdn, unsigned imm8) { return uint16_t(0x3000 | rdn << 8 | imm8); }
constexpr uint16_t subs(unsigned rdn, unsigned imm8) { return uint16_t(0x3800 | rdn << 8 | imm8); }
constexpr uint16_t addsReg(unsigned rd, unsigned rn, unsigned rm) {
    return uint16_t(0x1800 | rm << 6 | rn << 3 | rd);
}
constexpr uint16_t lsls(unsigned rd, unsigned rm, unsigned imm5) {
    return uint16_t(imm5 << 6 | rm << 3 | rd);
}
constexpr uint16_t muls(unsigned rdm, unsigned rn) { return uint16_t(0x4340 | rn << 3 | rdm); }
constexpr uint16_t orrs(unsigned rdn, unsigned rm) { return uint16_t(0x4300 | rm << 3 | rdn); }
// rd may be a high register: its bit 3 goes to bit 7, apart from the low three bits. mov(15, 4)
// gives 0x46A7.
constexpr uint16_t mov(unsigned rd, unsigned rm) {
    return uint16_t(0x4600 | (rd & 8) << 4 | rm << 3 | (rd & 7));
}
constexpr uint16_t add(unsigned rdn, unsigned rm) {
    return uint16_t(0x4400 | (rdn & 8) << 4 | rm << 3 | (rdn & 7));
}
constexpr uint16_t bx(unsigned rm) { return uint16_t(0x4700 | rm << 3); }
constexpr uint16_t blx(unsigned rm) { return uint16_t(0x4780 | rm << 3); }

// The field holds words, so offset must be a multiple of 4 up to 124; a remainder is silently
// dropped.
constexpr uint16_t ldr(unsigned rt, unsigned rn, unsigned offset) {
    return uint16_t(0x6800 | (offset / 4) << 6 | rn << 3 | rt);
}
constexpr uint16_t str(unsigned rt, unsigned rn, unsigned offset) {
    return uint16_t(0x6000 | (offset / 4) << 6 | rn << 3 | rt);
}
constexpr uint16_t ldrh(unsigned rt, unsigned rn, unsigned offset) {
    return uint16_t(0x8800 | (offset / 2) << 6 | rn << 3 | rt);
}
constexpr uint16_t strh(unsigned rt, unsigned rn, unsigned offset) {
    return uint16_t(0x8000 | (offset / 2) << 6 | rn << 3 | rt);
}
constexpr uint16_t ldrb(unsigned rt, unsigned rn, unsigned offset) {
    return uint16_t(0x7800 | offset << 6 | rn << 3 | rt);
}
constexpr uint16_t strb(unsigned rt, unsigned rn, unsigned offset) {
    return uint16_t(0x7000 | offset << 6 | rn << 3 | rt);
}
constexpr uint16_t ldrSp(unsigned rt, unsigned offset) { return uint16_t(0x9800 | rt << 8 | offset / 4); }
constexpr uint16_t ldrReg(unsigned rt, unsigned rn, unsigned rm) {
    return uint16_t(0x5800 | rm << 6 | rn << 3 | rt);
}
// LDR rt, [PC, #offset]
constexpr uint16_t ldrLiteral(unsigned rt, unsigned offset) {
    return uint16_t(0x4800 | rt << 8 | offset / 4);
}

// Masks for register lists, not register numbers; push and pop move them to bit 8 of the
// instruction.
constexpr unsigned lr = 1u << 14, pc = 1u << 15;
// list: bits 0..7 low registers, plus lr (PUSH) or pc (POP)
constexpr uint16_t push(unsigned list) { return uint16_t(0xB400 | (list & lr ? 0x100 : 0) | (list & 0xFF)); }
constexpr uint16_t pop(unsigned list) { return uint16_t(0xBC00 | (list & pc ? 0x100 : 0) | (list & 0xFF)); }
// list must stay within bits 0..7, since bit 8 would change rn.
constexpr uint16_t ldm(unsigned rn, unsigned list) { return uint16_t(0xC800 | rn << 8 | list); }
constexpr uint16_t stm(unsigned rn, unsigned list) { return uint16_t(0xC000 | rn << 8 | list); }

// Branches from the instruction at address `from` to `to`.
constexpr uint16_t b(uint32_t from, uint32_t to) { return uint16_t(0xE000 | ((to - from - 4) / 2 & 0x7FF)); }
// Offsets count from the instruction's address + 4. Unsigned wrap-around keeps the low bits of a
// backward offset: a branch to itself gives -4, halved and masked to 0xFE.
constexpr uint16_t bcond(unsigned cond, uint32_t from, uint32_t to) {
    return uint16_t(0xD000 | cond << 8 | ((to - from - 4) / 2 & 0xFF));
}
constexpr std::pair<uint16_t, uint16_t> bl(uint32_t from, uint32_t to) {
    const uint32_t offset = to - from - 4;
    const uint32_t s = offset >> 24 & 1;
    // J1 and J2 hold offset bits 23 and 22, inverted and XORed with the sign. For short branches
    // those bits equal the sign, so both come out as 1: offset 2 encodes as F000 F801.
    const uint32_t j1 = (~(offset >> 23) ^ s) & 1, j2 = (~(offset >> 22) ^ s) & 1;
    return {uint16_t(0xF000 | s << 10 | (offset >> 12 & 0x3FF)),
            uint16_t(0xD000 | j1 << 13 | j2 << 11 | (offset >> 1 & 0x7FF))};
}
// The order is the encoding, 0 to 13; 14 and 15 in that field are UDF and SVC.
enum Cond : unsigned { eq, ne, cs, cc, mi, pl, vs, vc, hi, ls, ge, lt, gt, le };

constexpr uint16_t nop = 0xBF00, wfi = 0xBF30, wfe = 0xBF20, sev = 0xBF40;
constexpr uint16_t cpsie = 0xB662, cpsid = 0xB672;
constexpr uint16_t udf(unsigned imm8) { return uint16_t(0xDE00 | imm8); }
constexpr uint16_t svc(unsigned imm8) { return uint16_t(0xDF00 | imm8); }
constexpr uint16_t bkpt(unsigned imm8) { return uint16_t(0xBE00 | imm8); }
// MSR/MRS special registers
constexpr unsigned primask = 16, control = 20, psp = 9, msp = 8;
constexpr std::pair<uint16_t, uint16_t> msr(unsigned sysm, unsigned rn) {
    return {uint16_t(0xF380 | rn), uint16_t(0x8800 | sysm)};
}
constexpr std::pair<uint16_t, uint16_t> mrs(unsigned rd, unsigned sysm) {
    return {0xF3EF, uint16_t(0x8000 | rd << 8 | sysm)};
}
constexpr std::pair<uint16_t, uint16_t> dsb{0xF3BF, 0x8F4F};

} // namespace thumb
