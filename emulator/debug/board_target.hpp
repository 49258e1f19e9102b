#pragma once
#include "debug/gdb_target.hpp"
#include "board/board.hpp"

#include <optional>
#include <set>
#include <vector>

namespace emu {

class ObserverList;

// The board as a debugger's target, and its run control: breakpoints,
// watchpoints and single steps are checked by the core's execution
// observer (no byte of the program changes), Ctrl-C between run slices.
// The chip starts halted where it is (at the reset entry after power-on).
class BoardTarget final : public gdb::Target, public ExecutionObserver {
public:
    BoardTarget(Board& board, ObserverList& observers);
    ~BoardTarget() override;

    bool running() const { return running_; }
    bool killed() const { return killed_; }
    // Runs the board towards emulated time ns while the debugger lets the
    // program run; returns the stop to report when it stopped.
    std::optional<gdb::StopEvent> run(uint64_t ns);
    // The debugger has gone: the program runs on without breakpoints.
    void release();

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

    // ExecutionObserver
    bool beforeInstruction(uint32_t pc, uint64_t cycle) override;
    void afterAccess(uint32_t address, unsigned size, bool write) override;
    void exceptionEntered(unsigned, uint64_t) override {}
    void exceptionReturned() override {}

private:
    struct Watch {
        gdb::PointKind kind;
        uint32_t address, length;
        bool operator==(const Watch&) const = default;
    };
    struct Release {
        Button button;
        uint64_t atNs;
    };
    gdb::StopEvent stop(gdb::StopEvent event);
    void releaseButtons();

    Board& board_;
    ObserverList& observers_;
    bool observing_ = true;
    std::set<uint32_t> breakpoints_;
    std::vector<Watch> watches_;
    std::vector<Release> releases_; // of `monitor press`
    bool running_ = false, firstInstruction_ = false, stepDone_ = false;
    Resume resume_;
    bool interrupted_ = false, killed_ = false;
    std::optional<gdb::StopEvent> halt_; // why the observer halted the core
    gdb::StopEvent last_;
};

} // namespace emu
