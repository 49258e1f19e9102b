#pragma once
#include "core/cpu.hpp"

#include <ostream>

namespace emu {

// ARM semihosting over BKPT 0xAB, for test images: the operation in r0, its
// argument (or argument block) in r1, the result in r0.
//   SYS_WRITEC (0x03)        the character at [r1]
//   SYS_WRITE0 (0x04)        the NUL-terminated text at r1
//   SYS_WRITE (0x05)         block {handle, buffer, length}; handle 2 goes to
//                            the error stream, every other to the output;
//                            returns 0 (all written)
//   SYS_EXIT (0x18)          r1 = reason: ADP_Stopped_ApplicationExit
//                            (0x20026) stops with status 0, any other with 1
//   SYS_EXIT_EXTENDED (0x20) block {reason, status}: status for an
//                            application exit, else 1
// Other operations return -1 in r0. Any other BKPT is left unserved.
class Semihosting final : public BreakpointHandler {
public:
    Semihosting(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    bool onBreakpoint(Cpu& cpu, uint8_t imm) override;

private:
    std::ostream& out_;
    std::ostream& err_;
};

} // namespace emu
