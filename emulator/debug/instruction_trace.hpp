#pragma once
#include "core/cpu.hpp"
#include "image/symbol_table.hpp"

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <unordered_map>

namespace emu {

// One line per instruction executed while it observes the core: the cycle
// it started at, its address, symbol+offset, its disassembly (Capstone),
// the registers it changed and its loads and stores (address, size,
// value); exception entries (with the registers stacked) and returns (with
// the registers unstacked) on lines of their own.
class InstructionTrace final : public ExecutionObserver {
public:
    InstructionTrace(Cpu& cpu, const SymbolTable& symbols, std::ostream& out);
    ~InstructionTrace() override;
    InstructionTrace(const InstructionTrace&) = delete;
    InstructionTrace& operator=(const InstructionTrace&) = delete;

    // Ends the line of the last instruction (before the observer is taken
    // off the core).
    void finish();

    bool beforeInstruction(uint32_t pc, uint64_t cycle) override;
    void afterAccess(uint32_t address, unsigned size, bool write, uint32_t value) override;
    void exceptionEntered(unsigned number, uint64_t fromCycle) override;
    void exceptionReturned() override;

private:
    using Registers = std::array<uint32_t, 17>; // r0..r15, xpsr
    Registers registers() const;
    // The line of the pending instruction, with the registers as it left them.
    void finish(const Registers& after);
    // The exception frame at `frame`: r0, r1, r2, r3, r12, lr, pc, xpsr.
    std::array<uint32_t, 8> frameAt(uint32_t frame) const;
    static std::string changes(const Registers& from, const Registers& to);
    const std::string& disassembly(uint32_t pc);

    Cpu& cpu_;
    const SymbolTable& symbols_;
    std::ostream& out_;
    size_t capstone_ = 0;
    std::unordered_map<uint32_t, std::string> disassembled_;
    bool pending_ = false; // an instruction line waits for its changed registers
    uint32_t pendingPc_ = 0;
    uint64_t pendingCycle_ = 0;
    std::string accesses_; // the pending instruction's loads and stores
    Registers before_{};
    bool tailChain_ = false; // the last return went straight into another handler
    Registers chainedFrom_{}; // the registers as that return left them
};

} // namespace emu
