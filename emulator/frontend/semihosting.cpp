/*
 * Serves Arm semihosting requests made with a breakpoint instruction: the operation comes in r0,
 * its argument in r1, and the result goes back in r0. Text goes to one of two host streams, and
 * the exit operations ask the CPU to stop with a status.
 */
#include "frontend/semihosting.hpp"

namespace emu {

namespace {
constexpr uint8_t kSemihostingBreakpoint = 0xAB;
enum Operation : uint32_t {
    SYS_WRITEC = 0x03,
    SYS_WRITE0 = 0x04,
    SYS_WRITE = 0x05,
    SYS_EXIT = 0x18,
    SYS_EXIT_EXTENDED = 0x20,
};
constexpr uint32_t kApplicationExit = 0x20026;
constexpr uint32_t kStderrHandle = 2;
constexpr uint32_t kFailed = 0xFFFFFFFF;

uint32_t word(Cpu& cpu, uint32_t address) {
    uint32_t value = 0;
    cpu.peek(address, 4, value);
    return value;
}

// Copies memory bytes to the stream; false at an unmapped address.
bool writeBytes(Cpu& cpu, std::ostream& out, uint32_t address, uint32_t length) {
    // Bytes before an unmapped address have already been written when this fails; a length of 0
    // succeeds.
    for (uint32_t i = 0; i < length; ++i) {
        uint32_t byte;
        if (!cpu.peek(address + i, 1, byte)) return false;
        out.put(static_cast<char>(byte));
    }
    return true;
}
} // namespace

bool Semihosting::onBreakpoint(Cpu& cpu, uint8_t imm) {
    // Returning false, with no register touched, tells the caller that this breakpoint is not a
    // semihosting request.
    if (imm != kSemihostingBreakpoint) return false;
    uint32_t operation = cpu.reg(0);
    uint32_t arg = cpu.reg(1);
    uint32_t result = 0;
    switch (operation) {
    case SYS_WRITEC:
        // The argument is the character's address, not the character itself.
        result = writeBytes(cpu, out_, arg, 1) ? 0 : kFailed;
        break;
    case SYS_WRITE0: {
        uint32_t byte;
        for (uint32_t at = arg; cpu.peek(at, 1, byte) && byte != 0; ++at) out_.put(static_cast<char>(byte));
        break;
    }
    case SYS_WRITE: {
        uint32_t handle = word(cpu, arg), buffer = word(cpu, arg + 4), length = word(cpu, arg + 8);
        std::ostream& stream = handle == kStderrHandle ? err_ : out_;
        // The result counts bytes not written: for a 12-byte buffer, 0 on success and 12 if an
        // address was unmapped.
        result = writeBytes(cpu, stream, buffer, length) ? 0 : length;
        break;
    }
    case SYS_EXIT:
        out_.flush();
        // Here r1 is the reason itself and carries no status, so the outcome is only 0 or 1.
        cpu.requestStop(StopReason::Exit, arg == kApplicationExit ? 0 : 1);
        break;
    case SYS_EXIT_EXTENDED: {
        uint32_t reason = word(cpu, arg), status = word(cpu, arg + 4);
        out_.flush();
        // Here r1 points to a reason and a status: {0x20026, 3} exits with 3, while another reason
        // gives 1 whatever the status.
        cpu.requestStop(StopReason::Exit, reason == kApplicationExit ? static_cast<int>(status) : 1);
        break;
    }
    default:
        result = kFailed;
        break;
    }
    cpu.setReg(0, result);
    return true;
}

} // namespace emu
