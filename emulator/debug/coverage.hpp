#pragma once
#include "core/cpu.hpp"
#include "debug/line_table.hpp"

#include <cstdint>
#include <ostream>
#include <vector>

namespace emu {

// Counts how often each instruction in flash and RAM runs, for line
// coverage of a run in the lcov tracefile format (genhtml reads it).
class Coverage final : public ExecutionObserver {
public:
    Coverage();

    // One record per source file of the line table: every line with code and
    // how often it ran (the most any of its instructions ran).
    void writeLcov(std::ostream& out, const LineTable& lines) const;

    bool beforeInstruction(uint32_t pc, uint64_t) override;
    void afterAccess(uint32_t, unsigned, bool, uint32_t) override {}
    bool watchesAccesses() const override { return false; }
    void exceptionEntered(unsigned, uint64_t) override {}
    void exceptionReturned() override {}

private:
    std::vector<uint64_t> flash_, ram_; // runs per halfword
};

} // namespace emu
