#pragma once
// One run of an image in the emulator's command-line front end, and what it
// left: the exit status, the frames and resets of the summary, the panel at
// the requested times and the LCD trace.
#include <cstdint>
#include <string>
#include <vector>

namespace emulator_run {

using Panel = std::vector<uint16_t>; // RGB565, 220 × 176, row by row

// Every member has a default, so a designated initialiser may leave any out.
struct Request {
    std::string image{};
    double ms = 1000;
    uint32_t rtc = 7;
    std::vector<std::string> presses{}; // BUTTON@FROM-TO
    std::vector<double> shots{};        // ms
    bool traceLcd = false;
    std::vector<std::string> options{}; // more options, passed as they are
    bool captureOutput = false;         // keep the emulator's standard output
};

struct Result {
    int exitCode = -1;
    unsigned resets = 0;
    std::vector<uint64_t> frames; // cycle at which each full-screen sweep ended
    std::vector<Panel> shots;     // in the order asked for
    std::vector<std::string> lcdTrace;
    std::string output; // with captureOutput: the standard output (semihosting's text)
};

// Only the exit code when the run did not start (bad input), unless the
// request asked for shots or the LCD trace: then the refusal throws, as does
// a run that left no summary or no shot, so that a test fails with the reason
// instead of reading results that are not there.
Result run(const Request& request);

// A PNG file as the panel.
Panel readPanel(const std::string& path);

// Emulated milliseconds at a cycle count of the 48 MHz core clock.
inline double millisecondsAt(uint64_t cycle) { return double(cycle) / 48000.0; }

} // namespace emulator_run
