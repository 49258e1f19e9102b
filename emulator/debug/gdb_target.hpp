#pragma once
// What the GDB remote protocol needs of the machine it debugs.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace emu::gdb {

// Register numbers as the target description gives them: r0..r12, sp, lr,
// pc (0..15), then these.
constexpr unsigned kXpsr = 16, kMsp = 17, kPsp = 18, kPrimask = 19, kControl = 20;
constexpr unsigned kRegisterCount = 21;

// Z0..Z4: software and hardware breakpoints, write, read and access
// watchpoints.
enum class PointKind { Software, Hardware, WriteWatch, ReadWatch, AccessWatch };

// Signal numbers of the remote protocol: GDB's own table, which is not
// Linux's (7 is SIGEMT there, SIGBUS is 10).
constexpr int kSigInt = 2, kSigIll = 4, kSigTrap = 5, kSigBus = 10, kSigSegv = 11;

// Why the target stopped, as the debugger is told it.
struct StopEvent {
    bool exited = false; // the program (or the run) ended; status in `code`
    int code = kSigTrap; // the signal, or the exit status
    bool watch = false;  // a watchpoint of watchKind at watchAddress fired
    PointKind watchKind = PointKind::WriteWatch;
    uint32_t watchAddress = 0;
    bool historyStart = false; // going back, the oldest state kept was reached
};

class Target {
public:
    virtual ~Target() = default;

    virtual std::string targetDescription() const = 0; // the XML of qXfer:features:read
    virtual std::string memoryMap() const = 0;         // the XML of qXfer:memory-map:read

    virtual uint32_t readRegister(unsigned n) = 0;
    virtual void writeRegister(unsigned n, uint32_t value) = 0;
    // Debug accesses: they take no emulated time. False where nothing answers.
    virtual bool readMemory(uint32_t address, std::span<uint8_t> bytes) = 0;
    virtual bool writeMemory(uint32_t address, std::span<const uint8_t> bytes) = 0;
    virtual bool eraseFlash(uint32_t address, uint32_t length) = 0;
    virtual bool writeFlash(uint32_t address, std::span<const uint8_t> bytes) = 0;

    virtual bool insertPoint(PointKind kind, uint32_t address, uint32_t length) = 0;
    virtual bool removePoint(PointKind kind, uint32_t address, uint32_t length) = 0;

    // How the program is let run: freely, one instruction, or instructions
    // for as long as the PC stays in [from, to) (range stepping); or
    // backwards, one instruction or to the last breakpoint or watchpoint.
    struct Resume {
        bool step = false;
        uint32_t from = 0, to = 0;
        bool reverse = false;
    };
    // Lets the program run; the stop is reported later, through
    // Session::stopped().
    virtual void resume(const Resume& how) = 0;
    virtual void interrupt() = 0; // Ctrl-C while it runs
    virtual StopEvent lastStop() const = 0;
    // A `monitor` command; returns the text to show.
    virtual std::string monitor(std::string_view command) = 0;
    virtual void detach() = 0;
    virtual void kill() = 0;
    // The extended protocol's run and kill: a chip reset, halted at the
    // reset entry.
    virtual void restart() = 0;
};

} // namespace emu::gdb
