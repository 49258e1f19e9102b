/*
 * Writes a text log of the instructions the core executes. The registers an instruction changes
 * are known only after it has run, so beforeInstruction() stores its address, cycle and the
 * registers, and the next event compares them and writes the line. That event is another
 * instruction, an exception entry or return, or a call of finish() from outside, without which the
 * last line would stay unwritten.
 */
#include "debug/instruction_trace.hpp"

#include "core/register_names.hpp"

#include <capstone/capstone.h>
#include <cstdio>
#include <stdexcept>

namespace emu {

InstructionTrace::InstructionTrace(Cpu& cpu, const SymbolTable& symbols, std::ostream& out)
    : cpu_(cpu), symbols_(symbols), out_(out) {
    csh handle;
    if (cs_open(CS_ARCH_ARM, cs_mode(CS_MODE_THUMB | CS_MODE_MCLASS), &handle) != CS_ERR_OK)
        throw std::runtime_error("the disassembler cannot be opened");
    capstone_ = handle;
}

InstructionTrace::~InstructionTrace() {
    csh handle = capstone_;
    cs_close(&handle);
}

InstructionTrace::Registers InstructionTrace::registers() const {
    Registers r;
    for (unsigned n = 0; n < 16; ++n) r[n] = cpu_.reg(n);
    r[16] = cpu_.xpsr();
    return r;
}

const std::string& InstructionTrace::disassembly(uint32_t pc) {
    // Each address is decoded once; later visits, in a loop for instance, return the stored text.
    auto [it, added] = disassembled_.try_emplace(pc);
    if (!added) return it->second;
    uint8_t bytes[4] = {};
    uint32_t value;
    // Reading byte by byte lets a 16-bit instruction at the end of readable memory still decode: a
    // byte that cannot be read stays 0.
    for (unsigned i = 0; i < 4; ++i)
        if (cpu_.peek(pc + i, 1, value)) bytes[i] = uint8_t(value);
    cs_insn* insn = nullptr;
    if (cs_disasm(capstone_, bytes, sizeof bytes, pc, 1, &insn) == 1) {
        it->second = std::string(insn->mnemonic) + (insn->op_str[0] ? " " : "") + insn->op_str;
        cs_free(insn, 1);
    } else {
        char text[32];
        // The halfword is little-endian: bytes 34 12 print as .hword 0x1234.
        std::snprintf(text, sizeof text, ".hword 0x%04x", unsigned(bytes[0] | bytes[1] << 8));
        it->second = text;
    }
    return it->second;
}

void InstructionTrace::finish() {
    // With nothing pending, as on the first instruction or a second call, no line is written.
    if (!pending_) return;
    pending_ = false;
    const Registers now = registers();
    char text[64];
    std::snprintf(text, sizeof text, "%llu 0x%08x ", (unsigned long long)pendingCycle_, pendingPc_);
    std::string line = text;
    const std::string symbol = symbols_.describe(pendingPc_);
    line += (symbol.empty() ? "?" : symbol) + " " + disassembly(pendingPc_);
    for (unsigned n = 0; n < 17; ++n) {
        if (n == 15 || now[n] == before_[n]) continue; // the PC always moves
        std::snprintf(text, sizeof text, " %s=%08x", kRegisterNames[n], now[n]);
        line += text;
    }
    out_ << line << '\n';
}

bool InstructionTrace::beforeInstruction(uint32_t pc, uint64_t cycle) {
    finish();
    pending_ = true;
    pendingPc_ = pc;
    pendingCycle_ = cycle;
    before_ = registers();
    return true;
}

void InstructionTrace::exceptionEntered(unsigned number, uint64_t fromCycle) {
    finish();
    out_ << fromCycle << " exception " << number << " entry, handler at " << symbols_.describe(cpu_.reg(15))
         << '\n';
}

void InstructionTrace::exceptionReturned() {
    finish();
    out_ << cpu_.cycles() << " exception return\n";
}

} // namespace emu
