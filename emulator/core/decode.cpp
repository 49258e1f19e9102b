/*
 * Turns one Thumb instruction into an Op: a kind, small operand fields and a 32-bit immediate.
 * decode() picks a form by the top five bits of the first halfword, handing the 1011 group to
 * decodeMisc() and the 32-bit encodings to decodeWide(). No state is kept, so the result depends
 * on the arguments alone. PC-relative values are resolved against the given address, so an Op
 * holds good only for the address it was decoded at. Encodings that match nothing come back as
 * Kind::Undefined rather than as an error.
 */
#include "decode.hpp"

#include <bit>

namespace emu {
namespace {

// The cycles and handler fields keep their defaults here; the core fills them in when it caches
// the op.
Op make(Kind kind, unsigned a = 0, unsigned b = 0, unsigned c = 0, uint32_t imm = 0) {
    return Op{kind, uint8_t(a), uint8_t(b), uint8_t(c), imm};
}

constexpr Op undefined{Kind::Undefined};

// The bits above the field must be clear on entry. Flipping the sign bit and subtracting it again
// carries it upwards: 0xFE with 8 bits becomes 0x7E, then 0x7E - 0x80 = -2.
int32_t signExtend(uint32_t value, unsigned bits) {
    const uint32_t sign = 1u << (bits - 1);
    return int32_t((value ^ sign) - sign);
}

// The PC as instructions read it, word aligned: literal loads and ADR.
uint32_t alignedPc(uint32_t address) { return (address + 4) & ~3u; }

bool validSysm(unsigned sysm) {
    switch (sysm) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 7: // xPSR parts
    case 8:
    case 9: // MSP, PSP
    case 16:
    case 20: // PRIMASK, CONTROL
        return true;
    default:
        return false;
    }
}

Op decodeWide(uint32_t address, uint16_t first, uint16_t second) {
    if ((first & 0xF800) == 0xF000 && (second & 0xD000) == 0xD000) {
        const uint32_t s = (first >> 10) & 1;
        // The encoding stores these two offset bits inverted and mixed with the sign. For F7FF
        // FFFE, s, i1 and i2 are all 1, the offset is 0x1FFFFFC, which extends to -4, and the
        // target is the BL itself.
        const uint32_t i1 = ~((second >> 13) ^ s) & 1;
        const uint32_t i2 = ~((second >> 11) ^ s) & 1;
        const uint32_t offset =
            (s << 24) | (i1 << 23) | (i2 << 22) | ((first & 0x3FFu) << 12) | ((second & 0x7FFu) << 1);
        return make(Kind::Bl, 0, 0, 0, address + 4 + uint32_t(signExtend(offset, 25)));
    }
    if ((first & 0xFFF0) == 0xF380 && (second & 0xFF00) == 0x8800) {
        const unsigned rn = first & 15, sysm = second & 0xFF;
        if (rn >= 13 || !validSysm(sysm)) return undefined;
        return make(Kind::Msr, rn, sysm);
    }
    if (first == 0xF3EF && (second & 0xF000) == 0x8000) {
        const unsigned rd = (second >> 8) & 15, sysm = second & 0xFF;
        if (rd >= 13 || !validSysm(sysm)) return undefined;
        return make(Kind::Mrs, rd, sysm);
    }
    if (first == 0xF3BF) {
        // The low four bits, the barrier option, are ignored, and all three barriers share one
        // kind.
        const unsigned op = second & 0xFFF0;
        if (op == 0x8F40 || op == 0x8F50 || op == 0x8F60) // DSB, DMB, ISB
            return make(Kind::Barrier);
    }
    return undefined;
}

// 1011 xxxx: stack, extend, reverse, CPS, BKPT and hints.
Op decodeMisc(uint16_t hw) {
    const unsigned rd = hw & 7, rm = (hw >> 3) & 7;
    switch ((hw >> 8) & 15) {
    case 0x0: {
        const int32_t amount = int32_t(hw & 0x7F) * 4;
        // Bit 7 selects subtraction. 0xB082 gives -8, kept as 0xFFFFFFF8, so a wrapping 32-bit add
        // lowers SP.
        return make(Kind::AdjustSp, 0, 0, 0, uint32_t(hw & 0x80 ? -amount : amount));
    }
    case 0x2: {
        static constexpr Kind extend[] = {Kind::Sxth, Kind::Sxtb, Kind::Uxth, Kind::Uxtb};
        return make(extend[(hw >> 6) & 3], rd, rm);
    }
    case 0x4:
    case 0x5: {
        // Bit 8 stands for LR and moves to bit 14, its register number: 0xB510 gives list 0x4010
        // with a count of 2.
        const uint32_t list = (hw & 0xFFu) | ((hw & 0x100u) << 6);
        return list ? make(Kind::Push, 0, std::popcount(list), 0, list) : undefined;
    }
    case 0x6:
        if (hw == 0xB662) return make(Kind::Cpsie);
        if (hw == 0xB672) return make(Kind::Cpsid);
        return undefined;
    case 0xA: {
        static constexpr Kind reverse[] = {Kind::Rev, Kind::Rev16, Kind::Undefined, Kind::Revsh};
        const Kind kind = reverse[(hw >> 6) & 3];
        return kind == Kind::Undefined ? undefined : make(kind, rd, rm);
    }
    case 0xC:
    case 0xD: {
        const uint32_t list = (hw & 0xFFu) | ((hw & 0x100u) << 7);
        if (!list) return undefined;
        // A list with the PC gets its own kind because that pop also branches.
        return make(list & 0x8000 ? Kind::PopPc : Kind::Pop, 0, std::popcount(list), 0, list);
    }
    case 0xE:
        return make(Kind::Bkpt, 0, 0, 0, hw & 0xFF);
    case 0xF:
        if (hw & 0xF) return undefined; // IT is not in ARMv6-M
        switch ((hw >> 4) & 15) {
        case 2:
            return make(Kind::Wfe);
        case 3:
            return make(Kind::Wfi);
        case 4:
            return make(Kind::Sev);
        default:
            return make(Kind::Nop); // NOP, YIELD and the reserved hints
        }
    default:
        return undefined; // CBZ, CBNZ and the rest of the ARMv7-M space
    }
}

} // namespace

Op decode(uint32_t address, uint16_t hw, uint16_t second) {
    const unsigned lo0 = hw & 7, lo3 = (hw >> 3) & 7, lo6 = (hw >> 6) & 7, hi = (hw >> 8) & 7;
    const unsigned imm5 = (hw >> 6) & 31, imm8 = hw & 0xFF;
    const unsigned rightShift = imm5 ? imm5 : 32; // LSR and ASR encode 32 as 0
    switch (hw >> 11) {
    case 0x00:
        // A shift of 0 is MOVS, which shifts no bit out. It has to be split off here, as 1u << 32
        // is undefined in C++. For a shift of 3 the mask is bit 29, the last bit to leave.
        return imm5 ? make(Kind::LslImm, lo0, lo3, imm5, 1u << (32 - imm5)) : make(Kind::Movs, lo0, lo3);
    case 0x01:
        // c can be 32, with bit 31 as the carry mask. A plain C++ shift of a uint32_t by 32 is
        // undefined, so whatever executes the op must handle that count itself.
        return make(Kind::LsrImm, lo0, lo3, rightShift, 1u << (rightShift - 1));
    case 0x02:
        return make(Kind::AsrImm, lo0, lo3, rightShift, 1u << (rightShift - 1));
    case 0x03:
        switch ((hw >> 9) & 3) {
        case 0:
            return make(Kind::AddReg, lo0, lo3, lo6);
        case 1:
            return make(Kind::SubReg, lo0, lo3, lo6);
        case 2:
            return make(Kind::AddImm, lo0, lo3, 0, lo6);
        default:
            return make(Kind::SubImm, lo0, lo3, 0, lo6);
        }
    case 0x04:
        return make(Kind::MovImm, hi, 0, 0, imm8);
    case 0x05:
        return make(Kind::CmpImm, hi, 0, 0, imm8);
    case 0x06:
        return make(Kind::AddImm, hi, hi, 0, imm8);
    case 0x07:
        return make(Kind::SubImm, hi, hi, 0, imm8);
    case 0x08:
        if (!(hw & 0x400)) {
            // Indexed by bits 9..6, so the order of the entries is the encoding.
            static constexpr Kind dataProcessing[] = {Kind::And,    Kind::Eor, Kind::LslReg, Kind::LsrReg,
                                                      Kind::AsrReg, Kind::Adc, Kind::Sbc,    Kind::Ror,
                                                      Kind::Tst,    Kind::Neg, Kind::CmpReg, Kind::Cmn,
                                                      Kind::Orr,    Kind::Mul, Kind::Bic,    Kind::Mvn};
            return make(dataProcessing[(hw >> 6) & 15], lo0, lo3);
        } else {
            // The top bit of rd sits apart, in bit 7: 0x4685 gives rd = 8 | 5 = 13 and rm = 0, a
            // move into SP.
            const unsigned rd = ((hw >> 4) & 8) | lo0, rm = (hw >> 3) & 15;
            switch ((hw >> 8) & 3) {
            case 0:
                return rd == 15 ? make(Kind::AddPc, 0, rm) : make(Kind::AddHigh, rd, rm);
            case 1:
                return make(Kind::CmpHigh, rd, rm);
            case 2:
                return rd == 15 ? make(Kind::MovPc, 0, rm) : make(Kind::MovHigh, rd, rm);
            default:
                return make(hw & 0x80 ? Kind::Blx : Kind::Bx, 0, rm);
            }
        }
    case 0x09:
        // At address 0x102 with imm8 = 1, the base is 0x106 rounded down to 0x104, and the literal
        // is at 0x108.
        return make(Kind::LdrLit, hi, 0, 0, alignedPc(address) + imm8 * 4);
    case 0x0A:
    case 0x0B: {
        static constexpr Kind registerOffset[] = {Kind::StrReg, Kind::StrhReg, Kind::StrbReg, Kind::LdrsbReg,
                                                  Kind::LdrReg, Kind::LdrhReg, Kind::LdrbReg, Kind::LdrshReg};
        return make(registerOffset[(hw >> 9) & 7], lo0, lo3, lo6);
    }
    case 0x0C:
        // Immediate offsets are scaled by the access size here, so imm is in bytes for every load
        // and store.
        return make(Kind::StrImm, lo0, lo3, 0, imm5 * 4);
    case 0x0D:
        return make(Kind::LdrImm, lo0, lo3, 0, imm5 * 4);
    case 0x0E:
        return make(Kind::StrbImm, lo0, lo3, 0, imm5);
    case 0x0F:
        return make(Kind::LdrbImm, lo0, lo3, 0, imm5);
    case 0x10:
        return make(Kind::StrhImm, lo0, lo3, 0, imm5 * 2);
    case 0x11:
        return make(Kind::LdrhImm, lo0, lo3, 0, imm5 * 2);
    case 0x12:
        // The SP-relative forms reuse the ordinary kinds with register 13 as the base.
        return make(Kind::StrImm, hi, 13, 0, imm8 * 4);
    case 0x13:
        return make(Kind::LdrImm, hi, 13, 0, imm8 * 4);
    case 0x14:
        return make(Kind::MovConst, hi, 0, 0, alignedPc(address) + imm8 * 4);
    case 0x15:
        return make(Kind::AddSpImm, hi, 0, 0, imm8 * 4);
    case 0x16:
    case 0x17:
        return decodeMisc(hw);
    case 0x18:
        return imm8 ? make(Kind::Stm, hi, std::popcount(imm8), 0, imm8) : undefined;
    case 0x19:
        // The base is written back only when it is not in the list: 0xC901 loads r0 and updates
        // r1, while 0xC903 also loads r1 and leaves c at 0.
        return imm8 ? make(Kind::Ldm, hi, std::popcount(imm8), !(imm8 & (1u << hi)), imm8) : undefined;
    case 0x1A:
    case 0x1B: {
        const unsigned cond = (hw >> 8) & 15;
        if (cond == 14) return undefined; // UDF
        if (cond == 15) return make(Kind::Svc, 0, 0, 0, imm8);
        // Conditions 14 and 15 are gone by now, so a is 0 to 13. An imm8 of 0xFE is -2 halfwords,
        // a branch to itself.
        return make(Kind::BCond, cond, 0, 0, address + 4 + uint32_t(signExtend(imm8, 8) * 2));
    }
    case 0x1C:
        return make(Kind::B, 0, 0, 0, address + 4 + uint32_t(signExtend(hw & 0x7FF, 11) * 2));
    default:
        // Reached for prefixes 0x1D to 0x1F, the ones isWide() accepts, and the only path that
        // looks at second.
        return decodeWide(address, hw, second);
    }
}

} // namespace emu
