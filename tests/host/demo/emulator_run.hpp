#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs the demo image in the emulator's command-line front end and reads back what it
// wrote: the panel at the requested times and the summary.
namespace emulator_run {

struct Press {
    const char* button;
    double from, to;  // ms
};

struct Result {
    int exitCode = -1;
    std::vector<uint64_t> frames;          // cycle at which each full-screen sweep ended
    std::vector<std::vector<uint16_t>> shots;  // RGB565, row by row, in the order asked for
    std::vector<std::string> lcdTrace;     // the controller's traffic, when asked for
};

// Runs for `ms` emulated milliseconds with the real-time clock starting at `rtc`.
Result run(double ms, uint32_t rtc, const std::vector<double>& shotTimes, const std::vector<Press>& presses = {},
           bool traceLcd = false);

// Emulated milliseconds at a cycle count of the 48 MHz core clock.
inline double millisecondsAt(uint64_t cycle) { return double(cycle) / 48000.0; }

}  // namespace emulator_run
