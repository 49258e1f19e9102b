/*
 * Turns the core's callbacks into trace lines. An instruction's results are unknown when it is
 * announced, so beforeInstruction saves its address, its cycle and a register snapshot, and
 * afterAccess collects its loads and stores. The next boundary, an exception or the public
 * finish() then writes the line, naming the registers that differ from the snapshot. Exceptions
 * change registers by themselves, so their two callbacks first work out the registers as the
 * instruction left them, and report the remaining changes on the exception's own line.
 */
#include "debug/instruction_trace.hpp"

#include "core/register_names.hpp"

#include <capstone/capstone.h>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace emu {

namespace {
constexpr unsigned kSp = 13, kLr = 14, kPc = 15, kXpsr = 16;
// The stacked registers, in the frame's order.
constexpr unsigned kFrameRegisters[8] = {0, 1, 2, 3, 12, kLr, kPc, kXpsr};
constexpr uint32_t kRealigned = 1u << 9; // of the stacked xPSR: the frame has a padding word above it

std::string hexWord(uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}
} // namespace

InstructionTrace::InstructionTrace(Cpu& cpu, const SymbolTable& symbols, std::ostream& out)
    : cpu_(cpu), symbols_(symbols), out_(out) {
    csh handle;
    // When this throws, the destructor does not run, and there is no open handle for it to close.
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
    r[kXpsr] = cpu_.xpsr();
    return r;
}

std::array<uint32_t, 8> InstructionTrace::frameAt(uint32_t frame) const {
    std::array<uint32_t, 8> words{};
    for (unsigned i = 0; i < 8; ++i) cpu_.peek(frame + 4 * i, 4, words[i]);
    return words;
}

// Gives text such as " r0=00000001 sp=20000ff8", or an empty string when nothing but the PC
// differs.
std::string InstructionTrace::changes(const Registers& from, const Registers& to) {
    std::string text;
    for (unsigned n = 0; n < 17; ++n) {
        if (n == kPc || to[n] == from[n]) continue; // the PC always moves
        text += std::string(" ") + kRegisterNames[n] + "=" + hexWord(to[n]);
    }
    return text;
}

// An address is decoded on its first use and the text kept in the map; the returned reference
// stays valid as later addresses are added.
const std::string& InstructionTrace::disassembly(uint32_t pc) {
    auto [it, added] = disassembled_.try_emplace(pc);
    if (!added) return it->second;
    // Four bytes hold the longest Thumb instruction. A byte that cannot be read stays zero.
    uint8_t bytes[4] = {};
    uint32_t value;
    for (unsigned i = 0; i < 4; ++i)
        if (cpu_.peek(pc + i, 1, value)) bytes[i] = uint8_t(value);
    cs_insn* insn = nullptr;
    // The count of 1 stops after the first instruction, so a 16-bit one ignores the other two
    // bytes.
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

void InstructionTrace::finish() { finish(registers()); }

void InstructionTrace::finish(const Registers& after) {
    // Makes a second call harmless: an exception may already have written the line that the next
    // boundary would end.
    if (!pending_) return;
    pending_ = false;
    const std::string symbol = symbols_.describe(pendingPc_);
    out_ << pendingCycle_ << " 0x" << hexWord(pendingPc_) << ' ' << (symbol.empty() ? "?" : symbol) << ' '
         << disassembly(pendingPc_) << changes(before_, after) << accesses_ << '\n';
    accesses_.clear();
}

bool InstructionTrace::beforeInstruction(uint32_t pc, uint64_t cycle) {
    // Must come first: the line of the previous instruction still needs the snapshot and address
    // overwritten below.
    finish();
    tailChain_ = false;
    pending_ = true;
    pendingPc_ = pc;
    pendingCycle_ = cycle;
    before_ = registers();
    return true;
}

void InstructionTrace::afterAccess(uint32_t address, unsigned size, bool write, uint32_t value) {
    char text[48];
    // Two hex digits per byte: a one-byte store of 5 prints as " store8 20000010=05".
    std::snprintf(text, sizeof text, " %s%u %08x=%0*x", write ? "store" : "load", 8 * size, address,
                  int(2 * size), value);
    accesses_ += text;
}

// The entry has already stacked the frame and moved to the handler: the
// interrupted instruction's line takes its registers from the frame.
void InstructionTrace::exceptionEntered(unsigned number, uint64_t fromCycle) {
    // A tail-chained entry changes the registers as the return left them.
    Registers interrupted = tailChain_ ? chainedFrom_ : registers();
    std::string stacked;
    // A tail-chained entry stacks nothing and its return has already ended the pending line, so
    // this part is skipped. The exchange clears the flag for the next entry.
    if (!std::exchange(tailChain_, false)) {
        const uint32_t frame = cpu_.reg(kSp);
        const std::array<uint32_t, 8> words = frameAt(frame);
        for (unsigned i = 0; i < 8; ++i) {
            interrupted[kFrameRegisters[i]] = words[i];
            stacked += std::string(" ") + kRegisterNames[kFrameRegisters[i]] + "=" + hexWord(words[i]);
        }
        // The padding flag exists only in the stacked copy; left in, it would show up as a change
        // of xPSR.
        interrupted[kXpsr] &= ~kRealigned;
        // The SP before stacking: a frame at 20000fd8 gives 20000ff8, or 20000ffc with the padding
        // word.
        interrupted[kSp] = frame + 32 + (words[7] & kRealigned ? 4 : 0);
        finish(interrupted);
        stacked = ", stacked" + stacked + " at " + hexWord(frame) + ";";
    }
    const std::string handler = symbols_.describe(cpu_.reg(kPc));
    out_ << fromCycle << " exception " << number << " entry, handler at " << (handler.empty() ? "?" : handler)
         << stacked << changes(interrupted, registers()) << '\n';
}

// The return has already unstacked the frame (unless it chains into another
// handler, which leaves the registers alone): the returning instruction's
// line shows what it changed before the unstacking.
void InstructionTrace::exceptionReturned() {
    const Registers now = registers();
    if ((now[kXpsr] & 0x3F) == (before_[kXpsr] & 0x3F)) { // still in the handler's exception: a tail chain
        finish(now);
        tailChain_ = true;
        chainedFrom_ = now;
        out_ << cpu_.cycles() << " exception return, tail-chained\n";
        return;
    }
    // Undoes the unstacking: an SP of 20000ff8 or, with padding, 20000ffc both lead back to the
    // 8-byte aligned frame at 20000fd8.
    const uint32_t frame = (now[kSp] - 32) & ~7u;
    Registers returning = before_;
    // Unstacking leaves r4 to r11 alone, so a change there comes from the returning instruction
    // itself, such as a POP that also loads the PC.
    for (unsigned n = 4; n <= 11; ++n) returning[n] = now[n];
    returning[kSp] = frame;
    finish(returning);
    const std::array<uint32_t, 8> words = frameAt(frame);
    std::string unstacked;
    for (unsigned i = 0; i < 8; ++i)
        unstacked += std::string(" ") + kRegisterNames[kFrameRegisters[i]] + "=" + hexWord(words[i]);
    out_ << cpu_.cycles() << " exception return, unstacked" << unstacked << " from " << hexWord(frame) << ";"
         << changes(returning, now) << '\n';
}

} // namespace emu
