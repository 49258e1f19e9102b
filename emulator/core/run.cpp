// The instruction loop: fetch through the decode cache and execute; between
// instructions, run_control.cpp services the events.
#include "cpu_state.hpp"

#include <algorithm>
#include <bit>

namespace emu {
namespace {

// Shifts by a register amount (its low byte), with the carry out.
uint32_t shiftLeft(uint32_t x, uint32_t amount, bool& carry) {
    if (amount == 0) return x;
    if (amount < 32) {
        carry = x >> (32 - amount) & 1;
        return x << amount;
    }
    carry = amount == 32 && (x & 1);
    return 0;
}

uint32_t shiftRight(uint32_t x, uint32_t amount, bool& carry) {
    if (amount == 0) return x;
    if (amount < 32) {
        carry = x >> (amount - 1) & 1;
        return x >> amount;
    }
    carry = amount == 32 && (x >> 31);
    return 0;
}

uint32_t shiftArithmetic(uint32_t x, uint32_t amount, bool& carry) {
    if (amount == 0) return x;
    if (amount < 32) {
        carry = x >> (amount - 1) & 1;
        return uint32_t(int32_t(x) >> amount);
    }
    carry = x >> 31;
    return uint32_t(int32_t(x) >> 31);
}

uint32_t rotateRight(uint32_t x, uint32_t amount, bool& carry) {
    if (amount == 0) return x;
    const uint32_t result = std::rotr(x, int(amount & 31));
    carry = result >> 31;
    return result;
}

} // namespace

bool Cpu::State::enterCode(uint32_t pc) {
    Region* region = memory.find(pc);
    if (!region) {
        raiseFault("instruction fetch from a non-executable address", pc);
        return false;
    }
    code = {region->base, region->size, region->bytes,
            region->decoded.empty() ? nullptr : region->decoded.data(), region->waitStates};
    fetchLine = noLine;
    return true;
}

Op Cpu::State::decodeAt(uint32_t pc, uint32_t offset) const {
    const uint16_t first = uint16_t(readLittle<2>(code.bytes + offset));
    if (!isWide(first))
        return decode(pc, first, 0);
    if (offset + 2 >= code.size)
        return Op{Kind::FetchFault};
    return decode(pc, first, uint16_t(readLittle<2>(code.bytes + offset + 2)));
}

// Inlined into the loop of run(), below.
[[gnu::always_inline]] inline void Cpu::State::execute(const Op& op, uint32_t pc) {
    cycles += baseCycles[size_t(op.kind)];
    uint32_t next = pc + 2;
    const unsigned a = op.a, b = op.b;
    switch (op.kind) {
    case Kind::Undecoded:
    case Kind::Undefined:
    case Kind::Count:
        raiseFault("undefined instruction");
        return;
    case Kind::FetchFault:
        raiseFault("bus fault on instruction fetch", pc + 2);
        return;

    case Kind::Movs: r[a] = r[b]; setNZ(r[a]); break;
    case Kind::LslImm: c = r[b] >> (32 - op.imm) & 1; r[a] = r[b] << op.imm; setNZ(r[a]); break;
    case Kind::LsrImm:
        c = r[b] >> (op.imm - 1) & 1;
        r[a] = op.imm == 32 ? 0 : r[b] >> op.imm;
        setNZ(r[a]);
        break;
    case Kind::AsrImm:
        c = r[b] >> (op.imm - 1) & 1;
        r[a] = uint32_t(int32_t(r[b]) >> (op.imm == 32 ? 31 : op.imm));
        setNZ(r[a]);
        break;
    case Kind::AddReg: r[a] = addWithCarry(r[b], r[op.c], false); break;
    case Kind::SubReg: r[a] = addWithCarry(r[b], ~r[op.c], true); break;
    case Kind::AddImm: r[a] = addWithCarry(r[b], op.imm, false); break;
    case Kind::SubImm: r[a] = addWithCarry(r[b], ~op.imm, true); break;
    case Kind::MovImm: r[a] = op.imm; setNZ(r[a]); break;
    case Kind::CmpImm: addWithCarry(r[a], ~op.imm, true); break;

    case Kind::And: r[a] &= r[b]; setNZ(r[a]); break;
    case Kind::Eor: r[a] ^= r[b]; setNZ(r[a]); break;
    case Kind::LslReg: r[a] = shiftLeft(r[a], r[b] & 0xFF, c); setNZ(r[a]); break;
    case Kind::LsrReg: r[a] = shiftRight(r[a], r[b] & 0xFF, c); setNZ(r[a]); break;
    case Kind::AsrReg: r[a] = shiftArithmetic(r[a], r[b] & 0xFF, c); setNZ(r[a]); break;
    case Kind::Adc: r[a] = addWithCarry(r[a], r[b], c); break;
    case Kind::Sbc: r[a] = addWithCarry(r[a], ~r[b], c); break;
    case Kind::Ror: r[a] = rotateRight(r[a], r[b] & 0xFF, c); setNZ(r[a]); break;
    case Kind::Tst: setNZ(r[a] & r[b]); break;
    case Kind::Neg: r[a] = addWithCarry(0, ~r[b], true); break;
    case Kind::CmpReg: addWithCarry(r[a], ~r[b], true); break;
    case Kind::Cmn: addWithCarry(r[a], r[b], false); break;
    case Kind::Orr: r[a] |= r[b]; setNZ(r[a]); break;
    case Kind::Mul: r[a] *= r[b]; setNZ(r[a]); break;
    case Kind::Bic: r[a] &= ~r[b]; setNZ(r[a]); break;
    case Kind::Mvn: r[a] = ~r[b]; setNZ(r[a]); break;

    case Kind::AddHigh: writeHigh(a, r[a] + readHigh(b, pc)); break;
    case Kind::CmpHigh: addWithCarry(readHigh(a, pc), ~readHigh(b, pc), true); break;
    case Kind::MovHigh: writeHigh(a, readHigh(b, pc)); break;
    case Kind::AddPc: next = (pc + 4 + readHigh(b, pc)) & ~1u; break;
    case Kind::MovPc: next = readHigh(b, pc) & ~1u; break;
    case Kind::Bx:
        if (!branchExchange(readHigh(b, pc), next, true)) return;
        break;
    case Kind::Blx: {
        const uint32_t target = readHigh(b, pc);
        r[14] = (pc + 2) | 1;
        if (!branchExchange(target, next, false)) return;
        break;
    }

    case Kind::MovConst: r[a] = op.imm; break;
    case Kind::AddSpImm: r[a] = r[13] + op.imm; break;
    case Kind::AdjustSp: setSp(r[13] + op.imm); break;
    case Kind::Sxth: r[a] = uint32_t(int32_t(int16_t(r[b]))); break;
    case Kind::Sxtb: r[a] = uint32_t(int32_t(int8_t(r[b]))); break;
    case Kind::Uxth: r[a] = r[b] & 0xFFFF; break;
    case Kind::Uxtb: r[a] = r[b] & 0xFF; break;
    case Kind::Rev: r[a] = __builtin_bswap32(r[b]); break;
    case Kind::Rev16: r[a] = (r[b] >> 8 & 0x00FF00FF) | (r[b] << 8 & 0xFF00FF00); break;
    case Kind::Revsh: r[a] = uint32_t(int32_t(int16_t(__builtin_bswap16(uint16_t(r[b]))))); break;

    case Kind::LdrReg: { uint32_t x; if (!load<4>(r[b] + r[op.c], x)) return; r[a] = x; break; }
    case Kind::LdrhReg: { uint32_t x; if (!load<2>(r[b] + r[op.c], x)) return; r[a] = x; break; }
    case Kind::LdrbReg: { uint32_t x; if (!load<1>(r[b] + r[op.c], x)) return; r[a] = x; break; }
    case Kind::LdrsbReg: {
        uint32_t x;
        if (!load<1>(r[b] + r[op.c], x)) return;
        r[a] = uint32_t(int32_t(int8_t(x)));
        break;
    }
    case Kind::LdrshReg: {
        uint32_t x;
        if (!load<2>(r[b] + r[op.c], x)) return;
        r[a] = uint32_t(int32_t(int16_t(x)));
        break;
    }
    case Kind::StrReg: if (!store<4>(r[b] + r[op.c], r[a])) return; break;
    case Kind::StrhReg: if (!store<2>(r[b] + r[op.c], r[a])) return; break;
    case Kind::StrbReg: if (!store<1>(r[b] + r[op.c], r[a])) return; break;
    case Kind::LdrImm: { uint32_t x; if (!load<4>(r[b] + op.imm, x)) return; r[a] = x; break; }
    case Kind::LdrhImm: { uint32_t x; if (!load<2>(r[b] + op.imm, x)) return; r[a] = x; break; }
    case Kind::LdrbImm: { uint32_t x; if (!load<1>(r[b] + op.imm, x)) return; r[a] = x; break; }
    case Kind::StrImm: if (!store<4>(r[b] + op.imm, r[a])) return; break;
    case Kind::StrhImm: if (!store<2>(r[b] + op.imm, r[a])) return; break;
    case Kind::StrbImm: if (!store<1>(r[b] + op.imm, r[a])) return; break;
    case Kind::LdrLit: { uint32_t x; if (!load<4>(op.imm, x)) return; r[a] = x; break; }

    case Kind::Push: {
        const uint32_t count = uint32_t(std::popcount(op.imm));
        cycles += count;
        const uint32_t base = r[13] - 4 * count;
        uint32_t address = base;
        for (uint32_t list = op.imm; list; list &= list - 1, address += 4)
            if (!store<4>(address, r[std::countr_zero(list)])) return;
        setSp(base);
        break;
    }
    case Kind::Pop: {
        cycles += uint32_t(std::popcount(op.imm));
        uint32_t address = r[13];
        for (uint32_t list = op.imm; list; list &= list - 1, address += 4) {
            uint32_t x;
            if (!load<4>(address, x)) return;
            r[std::countr_zero(list)] = x;
        }
        r[13] = address;
        break;
    }
    case Kind::PopPc: {
        cycles += uint32_t(std::popcount(op.imm));
        uint32_t address = r[13];
        for (uint32_t list = op.imm & 0xFF; list; list &= list - 1, address += 4) {
            uint32_t x;
            if (!load<4>(address, x)) return;
            r[std::countr_zero(list)] = x;
        }
        uint32_t target;
        if (!load<4>(address, target)) return;
        r[13] = address + 4;
        if (!branchExchange(target, next, true)) return;
        break;
    }
    case Kind::Stm: {
        cycles += uint32_t(std::popcount(op.imm));
        uint32_t address = r[a];
        for (uint32_t list = op.imm; list; list &= list - 1, address += 4)
            if (!store<4>(address, r[std::countr_zero(list)])) return;
        r[a] = address;
        break;
    }
    case Kind::Ldm: {
        cycles += uint32_t(std::popcount(op.imm));
        uint32_t address = r[a];
        for (uint32_t list = op.imm; list; list &= list - 1, address += 4) {
            uint32_t x;
            if (!load<4>(address, x)) return;
            r[std::countr_zero(list)] = x;
        }
        if (op.c) r[a] = address;
        break;
    }

    case Kind::B: next = op.imm; break;
    case Kind::BCond:
        if (conditionPassed(a)) {
            next = op.imm;
            cycles += 1;
        }
        break;
    case Kind::Bl:
        fetchSecondHalf(pc);
        r[14] = (pc + 4) | 1;
        next = op.imm;
        break;
    case Kind::Svc:
        if (!callSupervisor()) return;
        break;
    case Kind::Bkpt:
        if (!breakpoints || !breakpoints->onBreakpoint(owner, uint8_t(op.imm))) {
            raiseFault("breakpoint without a debugger");
            return;
        }
        if (r[15] != pc) // the handler moved the PC
            next = r[15];
        break;

    case Kind::Cpsie: primask = false; refreshEvents(); break;
    case Kind::Cpsid: primask = true; break;
    case Kind::Nop: break;
    case Kind::Wfi: sleep(); break;
    case Kind::Wfe:
        if (eventRegister)
            eventRegister = false;
        else
            sleep();
        break;
    case Kind::Sev: eventRegister = true; break;
    case Kind::Msr: fetchSecondHalf(pc); writeSpecial(b, r[a]); next = pc + 4; break;
    case Kind::Mrs: fetchSecondHalf(pc); r[a] = readSpecial(b); next = pc + 4; break;
    case Kind::Barrier: fetchSecondHalf(pc); next = pc + 4; break;
    }
    r[15] = next;
    ++instructions;
}

StopReason Cpu::State::run(uint64_t stop) {
    stopCycle = stop;
    refreshEvents();
    for (;;) {
        if (cycles >= nextEvent) {
            if (const auto reason = serviceEvents())
                return *reason;
            continue;
        }
        const uint32_t pc = r[15];
        const uint32_t offset = pc - code.base;
        if (offset >= code.size) {
            enterCode(pc);
            continue;
        }
        const uint32_t line = pc & lineMask;
        if (line != fetchLine) {
            fetchLine = line;
            cycles += code.waitStates;
        }
        if (code.decoded) {
            Op& slot = code.decoded[offset >> 1];
            if (slot.kind == Kind::Undecoded)
                slot = decodeAt(pc, offset);
            execute(slot, pc);
        } else {
            execute(decodeAt(pc, offset), pc);
        }
    }
}

bool Cpu::State::conditionPassed(unsigned cond) const {
    switch (cond) {
    case 0x0: return z;
    case 0x1: return !z;
    case 0x2: return c;
    case 0x3: return !c;
    case 0x4: return n;
    case 0x5: return !n;
    case 0x6: return v;
    case 0x7: return !v;
    case 0x8: return c && !z;
    case 0x9: return !c || z;
    case 0xA: return n == v;
    case 0xB: return n != v;
    case 0xC: return !z && n == v;
    case 0xD: return z || n != v;
    default: return true;
    }
}

// BX and POP {..., PC}: interworking, and in Handler mode an EXC_RETURN
// value returns from the exception. BLX passes mayReturn = false.
bool Cpu::State::branchExchange(uint32_t target, uint32_t& next, bool mayReturn) {
    if (mayReturn && ipsr != 0 && target >= 0xF0000000) {
        if (!exceptionReturn(target))
            return false;
        next = r[15];
        return true;
    }
    if (!(target & 1)) { // the next instruction faults, as EPSR.T is clear
        thumb = false;
        nextEvent = 0;
    }
    next = target & ~1u;
    return true;
}

// SVC must be taken at once; at or below the running priority it escalates.
bool Cpu::State::callSupervisor() {
    if (exceptions.priority(exception::svcall) >= exceptions.executionPriority(primask)) {
        raiseFault("SVC escalated to HardFault (SVCall priority not above the running priority)");
        return false;
    }
    exceptions.pend(exception::svcall);
    nextEvent = 0;
    return true;
}

} // namespace emu
