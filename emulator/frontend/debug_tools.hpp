#pragma once
#include "board/button_holds.hpp"
#include "board/event_queue.hpp"
#include "debug/coverage.hpp"
#include "debug/gdb_stub.hpp"
#include "debug/memory_checker.hpp"
#include "debug/instruction_trace.hpp"
#include "debug/observer_list.hpp"
#include "debug/profiler.hpp"
#include "frontend/options.hpp"

#include <fstream>
#include <memory>
#include <ostream>
#include <vector>

namespace emu {

// The debugging tools a run asks for (the GDB server, the profiler, the
// instruction trace) on the core's observer list, and the run through the
// debugger when there is one. Build it after power-on.
class DebugTools {
public:
    // Throws UsageError for a file that cannot be written or a port that
    // cannot be listened on.
    DebugTools(const Options& options, Board& board, ButtonHolds& holds, EventQueue& events,
               const SymbolTable& symbols, std::ostream& err);

    // The emulated times at which a profile or trace window opens or closes.
    std::vector<uint64_t> windowEdges() const;
    void atWindowEdge(uint64_t ns);

    // Runs the board to emulated time ns, through the GDB server when there
    // is one (which halts it while a debugger holds the chip). With a window
    // it returns at ns, or at once while the debugger holds the chip, so
    // that the window stays responsive. It returns sooner when the debugger
    // schedules an event before ns.
    Board::Stop runUntil(uint64_t ns);
    bool debugging() const { return gdb_ && gdb_->attached(); }
    // The run ends here: the debugger killed the program, or the memory
    // checker found a fault.
    bool over() const;
    // The memory checker's report of the fault it stopped the run at.
    const std::optional<std::string>* memoryFault() const {
        return memoryChecker_ && memoryChecker_->finding() ? &memoryChecker_->finding() : nullptr;
    }
    // Closes the windows, writes the profile and closes both files. Throws
    // UsageError for a file that could not be written; clear errno before.
    void finish();

private:
    const Options& options_;
    Board& board_;
    EventQueue& events_;
    ObserverList observers_;
    std::unique_ptr<GdbStub> gdb_;
    std::ofstream profileFile_, traceFile_, coverageFile_;
    std::unique_ptr<Coverage> coverage_;
    std::unique_ptr<MemoryChecker> memoryChecker_;
    std::unique_ptr<Profiler> profiler_;
    std::unique_ptr<InstructionTrace> trace_;
    bool tracing_ = false;
};

} // namespace emu
