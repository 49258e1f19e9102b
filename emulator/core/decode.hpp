#pragma once
#include <cstdint>

namespace emu {

// What an instruction does, after decoding. One kind per operation; operands
// sit in Op's fields as the comment of each group says.
enum class Kind : uint8_t {
    Undecoded, // an empty slot of a region's decode cache
    Undefined, // UDF and every encoding that ARMv6-M does not define
    FetchFault, // the second halfword of a 32-bit instruction is unmapped

    // a = rd, b = rm (or rn), imm = shift amount or immediate
    Movs, LslImm, LsrImm, AsrImm,
    // a = rd, b = rn, c = rm, or imm = immediate
    AddReg, SubReg, AddImm, SubImm,
    // a = rd (or rn), imm = immediate
    MovImm, CmpImm,
    // a = rdn, b = rm
    And, Eor, LslReg, LsrReg, AsrReg, Adc, Sbc, Ror, Tst, Neg, CmpReg, Cmn, Orr, Mul, Bic, Mvn,
    // a = rd (or rn), b = rm; any register
    AddHigh, CmpHigh, MovHigh,
    // b = rm: writes of the PC by ADD and MOV, and BX, BLX
    AddPc, MovPc, Bx, Blx,
    // a = rd, imm = value (ADR) or offset (ADD rd, SP, #imm)
    MovConst, AddSpImm,
    // imm = signed amount added to SP
    AdjustSp,
    // a = rd, b = rm
    Sxth, Sxtb, Uxth, Uxtb, Rev, Rev16, Revsh,
    // a = rt, b = rn, c = rm
    LdrReg, LdrhReg, LdrbReg, LdrsbReg, LdrshReg, StrReg, StrhReg, StrbReg,
    // a = rt, b = rn, imm = byte offset
    LdrImm, LdrhImm, LdrbImm, StrImm, StrhImm, StrbImm,
    // a = rt, imm = literal address
    LdrLit,
    // imm = register list (bit 14 LR for PUSH, bit 15 PC for POP); a = rn
    // and c = write back for LDM
    Push, Pop, PopPc, Stm, Ldm,
    // imm = target; a = condition for BCond
    B, BCond, Bl,
    // imm = immediate
    Svc, Bkpt,
    Cpsie, Cpsid, Nop, Wfi, Wfe, Sev,
    // a = rn (MSR) or rd (MRS), b = SYSm
    Msr, Mrs, Barrier,

    Count
};

struct Op {
    Kind kind = Kind::Undecoded;
    uint8_t a = 0, b = 0, c = 0;
    uint32_t imm = 0;
};

// True when the halfword starts a 32-bit instruction.
constexpr bool isWide(uint16_t first) { return (first >> 11) >= 0x1D; }

// Decodes the instruction at address; second is read only for 32-bit ones.
// Values that depend on the address (branch targets, literal addresses,
// ADR) are resolved here.
Op decode(uint32_t address, uint16_t first, uint16_t second);

} // namespace emu
