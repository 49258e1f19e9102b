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
// it started at, its address, symbol+offset, its disassembly (Capstone)
// and the registers it changed; exception entries and returns on lines of
// their own.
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
    void afterAccess(uint32_t, unsigned, bool) override {}
    bool watchesAccesses() const override { return false; }
    void exceptionEntered(unsigned number, uint64_t fromCycle) override;
    void exceptionReturned() override;

private:
    using Registers = std::array<uint32_t, 17>; // r0..r15, xpsr
    Registers registers() const;
    const std::string& disassembly(uint32_t pc);

    Cpu& cpu_;
    const SymbolTable& symbols_;
    std::ostream& out_;
    size_t capstone_ = 0;
    std::unordered_map<uint32_t, std::string> disassembled_;
    bool pending_ = false; // an instruction line waits for its changed registers
    uint32_t pendingPc_ = 0;
    uint64_t pendingCycle_ = 0;
    Registers before_{};
};

} // namespace emu
