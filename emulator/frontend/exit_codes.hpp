#pragma once

namespace emu {

// Exit codes of console-emu besides the program's own semihosting status.
constexpr int kExitBadInput = 2;
constexpr int kExitFault = 3;

// The exit code for a program's semihosting exit status: 0 for 0, the status
// itself from 1 to 255 except 2 and 3 (bad input, fault), 1 for any other.
constexpr int exitCodeOfStatus(int status) {
    if (status == 0) return 0;
    if (status < 0 || status > 255 || status == kExitBadInput || status == kExitFault) return 1;
    return status;
}

} // namespace emu
