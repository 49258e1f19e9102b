#pragma once
#include "core/cpu.hpp"
#include "image/symbol_table.hpp"

#include <cstdint>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace emu {

// Attributes every cycle to the function that runs it and to its call
// stack, tracked from the instruction stream: BL and BLX call, a return
// (BX, POP {PC}, MOV or ADD to the PC) that lands on a pending return
// address returns, a branch into another function replaces the frame (a
// tail call), and an exception handler is called from what it interrupted.
// Functions come from the symbols; code outside any symbol belongs to the
// frame it was called in, named by its entry address.
class Profiler final : public ExecutionObserver {
public:
    Profiler(Cpu& cpu, const SymbolTable& symbols);

    // Cycles count only while counting (the time window); the stack is
    // followed all the time.
    void setCounting(bool counting);

    // The callgrind format (events Cycles and Instructions, self costs and
    // call edges with their inclusive costs) and folded stacks
    // ("outer;inner;leaf cycles" per line).
    void writeCallgrind(std::ostream& out) const;
    void writeFolded(std::ostream& out) const;

    bool beforeInstruction(uint32_t pc, uint64_t cycle) override;
    void afterAccess(uint32_t, unsigned, bool) override {}
    bool watchesAccesses() const override { return false; }
    void codeChanged(uint32_t address, unsigned size) override;
    void exceptionEntered(unsigned number, uint64_t fromCycle) override;
    void exceptionReturned() override;

private:
    enum class Flow : uint8_t { Unknown, Plain, Call, Return };
    struct PcInfo {
        uint32_t function = 0; // 0: no symbol
        Flow flow = Flow::Unknown;
        uint8_t size = 0;
    };
    struct Node {
        uint32_t function, parent;
        uint64_t cycles = 0, instructions = 0, calls = 0;
    };
    // The instruction boundary before the current one, kept across an
    // exception so that a call taken just before it still lands.
    struct Previous {
        uint32_t pc = 0;
        Flow flow = Flow::Plain;
        uint8_t size = 2;
    };
    struct Frame {
        uint32_t node;
        uint32_t returnAddress;
        bool exception;
        Previous interrupted; // restored when an exception frame returns
    };

    // The table of what is known per halfword that covers an address, and
    // the address's offset in it; no table outside flash, RAM and the ROM.
    struct Slots {
        std::vector<PcInfo>* table;
        uint32_t offset;
    };
    Slots slotsAt(uint32_t address);
    PcInfo info(uint32_t pc);
    PcInfo classify(uint32_t pc);
    uint32_t functionFor(uint32_t symbol, uint32_t entry);
    uint32_t child(uint32_t parent, uint32_t function);
    void charge(uint64_t now);
    void call(uint32_t function, uint32_t returnAddress, bool exception);
    void follow(uint32_t pc, const PcInfo& here);
    void followTop();
    bool returnTo(uint32_t pc);
    std::vector<uint64_t> inclusive(uint64_t Node::*cost) const;

    Cpu& cpu_;
    const SymbolTable& symbols_;
    std::vector<std::string> names_{""};                // function 0: none
    std::unordered_map<uint32_t, uint32_t> functionAt_; // entry address -> function
    std::vector<PcInfo> flashInfo_, ramInfo_, romInfo_;
    std::vector<Node> nodes_; // node 0: the root
    std::unordered_map<uint64_t, uint32_t> children_;
    std::vector<Frame> stack_;
    uint32_t top_ = 0, topFunction_ = 0; // the innermost frame's node and function
    Previous previous_;
    uint64_t lastCycles_;
    bool counting_ = false;
};

} // namespace emu
