#pragma once
#include <ostream>
#include <span>
#include <string>

namespace emu {

// Exit codes of console-emu besides the program's own semihosting status.
constexpr int kExitBadInput = 2;
constexpr int kExitFault = 3;

// The exit code for a program's semihosting exit status: 0 for 0, the status
// itself from 1 to 255 except 2 and 3 (bad input, fault), 1 for any other.
int exitCodeOfStatus(int status);

// The whole command: parses the arguments (after the program name), loads
// the image, runs the board with the scheduled buttons and shots, and writes
// the outputs. Program output (semihosting, JSON to "-") goes to `out`,
// diagnostics to `err`. Returns the exit code.
int runConsoleEmu(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace emu
