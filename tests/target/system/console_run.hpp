#pragma once
// One run of an image in the emulator's command-line front end, and what it
// left: the exit status, the frames and resets of the summary, the panel at
// the requested times and the LCD trace.
#include <cstdint>
#include <string>
#include <vector>

namespace console_run {

using Panel = std::vector<uint16_t>; // RGB565, 220 × 176, row by row

struct Request {
    std::string image;
    double ms = 1000;
    uint32_t rtc = 7;
    std::vector<std::string> presses; // BUTTON@FROM-TO
    std::vector<double> shots;        // ms
    bool traceLcd = false;
};

struct Result {
    int exitCode = -1;
    unsigned resets = 0;
    std::vector<double> frameEnds; // ms
    std::vector<Panel> shots;
    std::vector<std::string> lcdTrace;
};

Result run(const Request& request);

} // namespace console_run
