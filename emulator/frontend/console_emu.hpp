#pragma once
#include "frontend/exit_codes.hpp"

#include <ostream>
#include <span>
#include <string>

namespace emu {

// The whole command: parses the arguments (after the program name), loads
// the image, runs the board with the scheduled buttons and shots, and writes
// the outputs. Program output (semihosting, JSON to "-") goes to `out`,
// diagnostics to `err`. Returns the exit code.
int runConsoleEmu(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace emu
