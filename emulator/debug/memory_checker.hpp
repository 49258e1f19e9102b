#pragma once
#include "core/cpu.hpp"
#include "image/symbol_table.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace emu {

// A debugging tool that follows the C library's allocator by its entry
// points, found by their symbols (_malloc_r, _free_r, _realloc_r,
// _calloc_r): it keeps every block handed out and freed, and stops the run
// at the first load or store of the program into a freed block or past the
// end of a block (into its padding or the next block's header), and at a
// double or foreign free. An aligned load that starts inside a block may
// end past it, as the C library's word-at-a-time string functions do. The allocator's own accesses are its business.
// It only watches: the emulated timing and results are those of a run
// without it.
class MemoryChecker final : public ExecutionObserver {
public:
    MemoryChecker(Cpu& cpu, const SymbolTable& symbols);

    // The report of what stopped the run, or nothing.
    const std::optional<std::string>& finding() const { return finding_; }
    // The image has the allocator's entry points to follow.
    bool following() const { return malloc_ != 0 && free_ != 0; }

    bool beforeInstruction(uint32_t pc, uint64_t cycle) override;
    void afterAccess(uint32_t address, unsigned size, bool write, uint32_t value) override;
    void exceptionEntered(unsigned, uint64_t) override;
    void exceptionReturned() override;

private:
    using Backtrace = std::vector<uint32_t>; // the pc, then return addresses, innermost first
    struct Block {
        uint32_t size; // as asked for
        bool live;
        Backtrace allocated, freed;
    };
    enum class Entry { Malloc, Free, Realloc, Calloc, Other };
    // A call into the allocator, until it returns.
    struct Call {
        Entry entry;
        uint32_t returnAddress, sp;
        uint32_t pointer, size; // the arguments
        Backtrace from;
    };

    void enter(Entry entry, uint32_t pc);
    void returned(const Call& call);
    void allocated(uint32_t address, uint32_t size, const Backtrace& from);
    void freeing(uint32_t address, const Backtrace& from);
    void followCalls(uint32_t pc);
    Backtrace backtrace(uint32_t pc) const;
    std::string describe(const Backtrace& trace) const;
    std::string describe(uint32_t address, const Block& block) const;
    void report(std::string what, const Backtrace& where, std::optional<uint32_t> block);

    Cpu& cpu_;
    const SymbolTable& symbols_;
    uint32_t malloc_ = 0, free_ = 0, realloc_ = 0, calloc_ = 0;
    std::vector<uint32_t> others_; // allocator entries whose accesses are its own
    std::map<uint32_t, Block> blocks_; // by the address handed out
    std::optional<Call> call_;         // the outermost call into the allocator in progress
    std::vector<uint32_t> returns_;    // return addresses of the calls in progress; 0 marks an exception
    uint32_t pendingReturn_ = 0; // the return address of a call the previous instruction made
    std::optional<std::string> finding_;
};

} // namespace emu
