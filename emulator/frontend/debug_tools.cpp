/*
 * Attaches the profiler, trace, coverage, memory checker and GDB stub that the options ask for,
 * and writes their results when the run ends. The constructor opens the output files, so an
 * unwritable path is reported before the run. The tools watch the CPU through the shared
 * observers_; windowEdges() gives the later times at which atWindowEdge() has to switch the
 * profile or the trace, and finish() stops them and writes the files.
 */
#include "frontend/debug_tools.hpp"

namespace emu {

namespace {
bool folded(const std::string& file) { return file.ends_with(".folded"); }
} // namespace

DebugTools::DebugTools(const Options& options, Board& board, ButtonHolds& holds, EventQueue& events,
                       const SymbolTable& symbols, std::ostream& err)
    : options_(options), board_(board), events_(events), observers_(board.cpu()) {
    if (options.profile) {
        profileFile_.open(options.profile->file);
        if (!profileFile_) throw UsageError("cannot write the profile to " + options.profile->file);
        profiler_ = std::make_unique<Profiler>(board.cpu(), symbols);
        observers_.add(*profiler_);
        // windowEdges() leaves out time 0, so a window that starts there has to be opened during
        // construction.
        if (options.profile->fromNs == 0) profiler_->setCounting(true);
    }
    if (options.trace) {
        traceFile_.open(options.trace->file);
        if (!traceFile_) throw UsageError("cannot write the trace to " + options.trace->file);
        trace_ = std::make_unique<InstructionTrace>(board.cpu(), symbols, traceFile_);
    }
    if (options.coverage) {
        coverageFile_.open(*options.coverage);
        if (!coverageFile_) throw UsageError("cannot write the coverage to " + *options.coverage);
        coverage_ = std::make_unique<Coverage>();
        observers_.add(*coverage_);
    }
    if (options.checkMemory) {
        memoryChecker_ = std::make_unique<MemoryChecker>(board.cpu(), symbols);
        if (!memoryChecker_->following())
            throw UsageError("--check-memory: " + options.image + " has no _malloc_r and _free_r to follow");
        observers_.add(*memoryChecker_);
    }
    if (options.gdbPort) {
        try {
            gdb_ = std::make_unique<GdbStub>(board, holds, events, observers_, *options.gdbPort);
        } catch (const ListenError& e) {
            // runConsoleEmu catches UsageError and LoadError, so this conversion turns a failed
            // listen into a message and an exit code.
            throw UsageError(e.what());
        }
        err << "console-emu: waiting for GDB on 127.0.0.1:" << *options.gdbPort << std::endl;
    }
    if (options.trace && options.trace->fromNs == 0) atWindowEdge(0);
}

// The times are neither sorted nor unique: a profile from 0 to 5 and a trace from 2 to 5 give 5,
// 2, 5. An end of UINT64_MAX means the window stays open until finish().
std::vector<uint64_t> DebugTools::windowEdges() const {
    std::vector<uint64_t> edges;
    for (const auto& window : {options_.profile, options_.trace}) {
        if (!window) continue;
        if (window->fromNs != 0) edges.push_back(window->fromNs);
        if (window->toNs != UINT64_MAX) edges.push_back(window->toNs);
    }
    return edges;
}

void DebugTools::atWindowEdge(uint64_t ns) {
    // An edge that belongs to the trace alone matches neither bound and leaves the counting as it
    // is. For a window from 100 to 200, ns = 200 is not the start, so counting stops.
    if (profiler_ && (ns == options_.profile->fromNs || ns == options_.profile->toNs))
        profiler_->setCounting(ns == options_.profile->fromNs);
    if (trace_ && (ns == options_.trace->fromNs || ns == options_.trace->toNs)) {
        const bool open = ns == options_.trace->fromNs;
        // tracing_ keeps an edge that is reported twice from adding or removing the observer
        // again.
        if (open && !tracing_) observers_.add(*trace_);
        if (!open && tracing_) {
            trace_->finish();
            observers_.remove(*trace_);
        }
        tracing_ = open;
    }
}

Board::Stop DebugTools::runUntil(uint64_t ns) {
    if (!gdb_) return board_.runUntil(ns);
    if (options_.window) {
        // One pass of the window: slices towards ns while the program runs,
        // GDB's packets between them; at once while it is halted.
        do gdb_->service(ns, 0);
        // The next event time is read again on every round, and the loop ends there even when ns
        // is later.
        while (!gdb_->killed() && !gdb_->halted() && board_.nanos() < std::min(ns, events_.nextNs()) &&
               (debugging() || !board_.stopped()));
    } else {
        gdb_->runUntil(ns);
    }
    return board_.stopReason();
}

bool DebugTools::over() const { return (gdb_ && gdb_->killed()) || memoryFault(); }

void DebugTools::finish() {
    // Still set when the trace window had no end or the run stopped inside it.
    if (tracing_) {
        trace_->finish();
        observers_.remove(*trace_);
        tracing_ = false;
    }
    if (trace_) {
        traceFile_.close();
        // Checked after the close, so that a failure to flush the last buffered output is noticed
        // too.
        requireWritten(traceFile_, "the trace to " + options_.trace->file);
    }
    if (coverage_) {
        observers_.remove(*coverage_);
        coverage_->writeLcov(coverageFile_, LineTable::read(options_.image));
        coverageFile_.close();
        requireWritten(coverageFile_, "the coverage to " + *options_.coverage);
    }
    // Whatever is added below this return is skipped when no profile was asked for.
    if (!profiler_) return;
    profiler_->setCounting(false);
    if (folded(options_.profile->file))
        profiler_->writeFolded(profileFile_);
    else
        profiler_->writeCallgrind(profileFile_, LineTable::read(options_.image));
    profileFile_.close();
    requireWritten(profileFile_, "the profile to " + options_.profile->file);
}

} // namespace emu
