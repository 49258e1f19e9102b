#pragma once
#include <cstdint>

namespace emu {

// What an instruction does, after decoding: one kind per operation, with
// the operands in Op's fields as the comment of each group says. Written as
// a list so that the instruction loop builds its handler table in the same
// order as the enumeration.
// clang-format off
#define EMU_INSTRUCTION_KINDS(X)                                                            \
    X(Undecoded)  /* an empty slot of a decode cache */                                     \
    X(WindowEnd)  /* the slot after a region's last halfword */                             \
    X(Undefined)  /* UDF and every encoding that ARMv6-M does not define */                 \
    X(FetchFault) /* the second halfword of a 32-bit instruction is unmapped */             \
    /* a = rd, b = rm (MOVS); c = shift amount, imm = the bit shifted into the carry */     \
    X(Movs) X(LslImm) X(LsrImm) X(AsrImm)                                                   \
    /* a = rd, b = rn, c = rm, or imm = immediate */                                        \
    X(AddReg) X(SubReg) X(AddImm) X(SubImm)                                                 \
    /* a = rd (or rn), imm = immediate */                                                   \
    X(MovImm) X(CmpImm)                                                                     \
    /* a = rdn, b = rm */                                                                   \
    X(And) X(Eor) X(LslReg) X(LsrReg) X(AsrReg) X(Adc) X(Sbc) X(Ror)                        \
    X(Tst) X(Neg) X(CmpReg) X(Cmn) X(Orr) X(Mul) X(Bic) X(Mvn)                              \
    /* a = rd (or rn), b = rm; any register */                                              \
    X(AddHigh) X(CmpHigh) X(MovHigh)                                                        \
    /* b = rm: writes of the PC by ADD and MOV, and BX, BLX */                              \
    X(AddPc) X(MovPc) X(Bx) X(Blx)                                                          \
    /* a = rd, imm = value (ADR) or offset (ADD rd, SP, #imm) */                            \
    X(MovConst) X(AddSpImm)                                                                 \
    /* imm = signed amount added to SP */                                                   \
    X(AdjustSp)                                                                             \
    /* a = rd, b = rm */                                                                    \
    X(Sxth) X(Sxtb) X(Uxth) X(Uxtb) X(Rev) X(Rev16) X(Revsh)                                \
    /* a = rt, b = rn, c = rm */                                                            \
    X(LdrReg) X(LdrhReg) X(LdrbReg) X(LdrsbReg) X(LdrshReg) X(StrReg) X(StrhReg) X(StrbReg) \
    /* a = rt, b = rn, imm = byte offset */                                                 \
    X(LdrImm) X(LdrhImm) X(LdrbImm) X(StrImm) X(StrhImm) X(StrbImm)                         \
    /* a = rt, imm = literal address */                                                     \
    X(LdrLit)                                                                               \
    /* imm = register list (bit 14 LR for PUSH, bit 15 PC for POP), b = its number */       \
    /* of registers; a = rn and c = write back for LDM */                                   \
    X(Push) X(Pop) X(PopPc) X(Stm) X(Ldm)                                                   \
    /* imm = target; a = condition for BCond */                                             \
    X(B) X(BCond) X(Bl)                                                                     \
    /* imm = immediate */                                                                   \
    X(Svc) X(Bkpt) X(Cpsie) X(Cpsid) X(Nop) X(Wfi) X(Wfe) X(Sev)                            \
    /* a = rn (MSR) or rd (MRS), b = SYSm */                                                \
    X(Msr) X(Mrs) X(Barrier)
// clang-format on

enum class Kind : uint8_t {
#define EMU_KIND_ENUMERATOR(name) name,
    EMU_INSTRUCTION_KINDS(EMU_KIND_ENUMERATOR)
#undef EMU_KIND_ENUMERATOR
        Count
};

struct Op {
    Kind kind = Kind::Undecoded;
    uint8_t a = 0, b = 0, c = 0;
    uint32_t imm = 0;
    // Filled in by the core when it caches the op: its cycles from the
    // timing table, with the wait states of its fetch when it starts a fetch
    // line and follows the halfword before it; and where the running
    // instruction loop handles its kind.
    uint8_t cycles = 0;
    const void* handler = nullptr;
};

// True when the halfword starts a 32-bit instruction.
constexpr bool isWide(uint16_t first) { return (first >> 11) >= 0x1D; }

// Decodes the instruction at address; second is read only for 32-bit ones.
// Values that depend on the address (branch targets, literal addresses,
// ADR) are resolved here.
Op decode(uint32_t address, uint16_t first, uint16_t second);

} // namespace emu
