#pragma once
#include "debug/execution_history.hpp"
#include "debug/gdb_target.hpp"
#include "board/board.hpp"
#include "board/button_holds.hpp"
#include "board/event_queue.hpp"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace emu {

class ObserverList;

// The board as a debugger's target, and its run control: breakpoints,
// watchpoints and single steps are checked by the core's execution
// observer (no byte of the program changes), Ctrl-C between run slices.
// The chip starts halted where it is (at the reset entry after power-on),
// unless its image shuts debug access off. While a debugger is attached the
// run keeps an ExecutionHistory, so that the debugger can go back: to the
// instruction before, or to the last breakpoint or watchpoint hit, by
// restoring a snapshot and executing again (the runs are deterministic).
// The history records the inputs where they change (the buttons as the
// board is given them, the debugger's interrupt mask of a step); a stretch
// executed again, going back or forward again behind the end of the
// recorded run, is given the recorded edges at their cycles, the live ones
// wait (the buttons' gate), and the other tools do not watch it.
class BoardTarget final : public gdb::Target, public ExecutionObserver, private ButtonGate {
public:
    // How interrupts are treated while the debugger steps: Auto lets the
    // handlers of interrupts taken during a step run to their return
    // without stopping the step in them, On masks interrupts while stepping,
    // Off steps into handlers.
    enum class MaskIsr { Auto, On, Off };

    // `monitor press` holds buttons among `holds` and schedules their
    // releases in `events`; the program runs no further than the next event.
    BoardTarget(Board& board, ButtonHolds& holds, EventQueue& events, ObserverList& observers);
    ~BoardTarget() override;

    // The program runs: resumed by the debugger, after `monitor reset run`,
    // or with no debugger attached.
    bool running() const { return running_; }
    bool killed() const { return killed_; }
    // Runs the board towards emulated time ns while the program runs;
    // returns the stop when it stopped.
    std::optional<gdb::StopEvent> run(uint64_t ns);
    // A debugger takes the chip: it halts where it is.
    void attach();
    // The debugger has gone: the program runs on without breakpoints.
    void release();
    // The code read protection the image sets at 0x2FC when it shuts off
    // debug access (CRP1..CRP3), read at the last reset; null otherwise.
    const char* protection() const { return protection_; }

    // gdb::Target
    std::string targetDescription() const override;
    std::string memoryMap() const override;
    uint32_t readRegister(unsigned n) override;
    void writeRegister(unsigned n, uint32_t value) override;
    bool readMemory(uint32_t address, std::span<uint8_t> bytes) override;
    bool writeMemory(uint32_t address, std::span<const uint8_t> bytes) override;
    bool eraseFlash(uint32_t address, uint32_t length) override;
    bool writeFlash(uint32_t address, std::span<const uint8_t> bytes) override;
    bool insertPoint(gdb::PointKind kind, uint32_t address, uint32_t length) override;
    bool removePoint(gdb::PointKind kind, uint32_t address, uint32_t length) override;
    void resume(const Resume& how) override;
    void interrupt() override { interrupted_ = true; }
    gdb::StopEvent lastStop() const override { return last_; }
    std::string monitor(std::string_view command) override;
    void detach() override { release(); }
    void kill() override { killed_ = true; }
    void restart() override;

    // ExecutionObserver
    bool beforeInstruction(uint32_t pc, uint64_t cycle) override;
    void afterAccess(uint32_t address, unsigned size, bool write, uint32_t value) override;
    void exceptionEntered(unsigned, uint64_t) override;
    void exceptionReturned() override;

private:
    using Point = ExecutionHistory::Point;
    using Edge = ExecutionHistory::Edge;
    // ButtonGate
    bool pass(Button button, bool pressed) override;
    // The debugger's mask of interrupts while it steps, an input of the run
    // as the buttons are: recorded where it changes; behind the end of the
    // recorded run the recorded one holds.
    void maskInterrupts(bool masked);
    void setMask(bool masked);
    void give(const Edge& edge); // a recorded edge, to the board or the core

    struct Watch {
        gdb::PointKind kind;
        uint32_t address, length;
        bool operator==(const Watch&) const = default;
    };
    gdb::StopEvent stop(gdb::StopEvent event);
    gdb::StopEvent goBack(bool step);
    Point here() const { return {executed_, board_.cycles(), board_.nanos()}; }
    // Restores the snapshot and executes to `to`; with `scan`, notes the
    // last breakpoint or watchpoint hit on the way.
    void replay(const ExecutionHistory::Snapshot& from, Point to, bool scan);
    // Executes the recorded run again from here towards `to` and time ns,
    // giving the board the recorded edges on the way: the stop that came
    // first, none when it got to `to`.
    std::optional<Board::Stop> runRecorded(Point to, uint64_t ns);
    // Live again, at the end of the recorded run or where the machine
    // changed behind it: the tools all watch, and the buttons are as their
    // holders hold them now.
    void rejoin();
    void changed(); // the machine changed other than by executing
    void resetChip();
    bool readWord(uint32_t address, uint32_t& value);
    std::string maskIsrCommand(std::string_view mode);
    std::string registerCommand(std::string_view name);

    Board& board_;
    ButtonHolds& holds_;
    EventQueue& events_;
    ObserverList& observers_;
    bool observing_ = false;
    const char* protection_ = nullptr;
    std::set<uint32_t> breakpoints_;
    std::vector<Watch> watches_;
    uint64_t presses_ = 0; // `monitor press` so far: each is a holder of its own
    bool running_ = false, firstInstruction_ = false, stepDone_ = false;
    Resume resume_;
    MaskIsr maskIsr_ = MaskIsr::Auto;
    unsigned handlersEntered_ = 0; // during this step, not yet returned (Auto)
    bool interrupted_ = false, killed_ = false;
    std::optional<gdb::StopEvent> halt_; // why the observer halted the core
    gdb::StopEvent last_;

    ExecutionHistory history_;
    uint64_t executed_ = 0; // instructions executed since the debugger attached: the position
    bool snapshotDue_ = false;
    std::optional<gdb::StopEvent> backStop_; // where going back ended, to report
    // Behind the end of the recorded run (where it is): executing it again.
    std::optional<Point> end_;
    uint64_t nextEdge_ = 0;         // the recorded edge it comes to next
    uint64_t stopBefore_ = 0;       // the instruction the observer halts before
    bool atStop_ = false;           // it halted there
    uint64_t instructionCycle_ = 0; // going back: the cycle the instruction executing started at
    bool masked_ = false;           // the core's interrupt mask, as given to it
    // Going back: executing again without stopping; while scanning, the last hit.
    bool replaying_ = false, scanning_ = false;
    struct Hit {
        Point at;
        gdb::StopEvent event;
    };
    std::optional<Hit> lastHit_;
};

} // namespace emu
