#pragma once
// The emulator's LCD trace, read back: controller register writes, pixel runs
// and reset changes, cut into the drawing cases of a test image.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "picture.hpp"

namespace display_check {

struct TraceEvent {
    enum class Kind { Register, Pixels, Reset };
    Kind kind = Kind::Register;
    int line = 0;
    // Register: the register and the value written.
    unsigned reg = 0;
    unsigned value = 0;
    // Pixels: the GRAM address of the first pixel, the count, and the colour
    // when all are the same (uniform) or the first and last otherwise.
    int x = 0;
    int y = 0;
    long count = 0;
    bool uniform = true;
    uint16_t first = 0;
    uint16_t last = 0;
    // Reset: held or released.
    bool held = false;
};

// Reads every line of a trace; an unreadable line is an error naming it.
std::vector<TraceEvent> readTrace(std::istream& in, std::string& error);

// The traffic of one drawing case: what it left in GRAM and where it left
// the GRAM address.
struct CaseTraffic {
    unsigned number = 0; // the value of the marker that ended it
    Picture pixels;
    int events = 0;        // register writes and pixel runs
    bool mixedRun = false; // a run of differing colours: not drawn by a primitive
    int addressX = 0;      // the GRAM address when the marker came
    int addressY = 0;
};

// The cases from `from` on, each ended by a write to the marker register.
// Traffic after the last marker is not part of any case.
std::vector<CaseTraffic> cutIntoCases(const std::vector<TraceEvent>& events, size_t from,
                                      unsigned markerRegister);

} // namespace display_check
