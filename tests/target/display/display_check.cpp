// Checks the LCD trace of a display test image: the controller's start-up
// writes in order, then every drawing case's pixels against the expected
// ones, and the GRAM address parked at the origin after each case. On a
// mismatch the expected and actual pictures of the case are saved as PNGs.
//
//   display-check <direct|shapes|text> <trace file> <output directory>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "expected.hpp"
#include "lcd_trace.hpp"
#include "lcd_startup.hpp"
#include "tests/display_case_marker.hpp"

using namespace display_check;

namespace {

// Pads to four digits, so 0x1F prints as 0x001f; twelve characters also hold a full 32-bit value
// with its prefix and terminator.
std::string hex(unsigned v) {
    char text[12];
    std::snprintf(text, sizeof text, "0x%04x", v);
    return text;
}

// The controller is reset (held, then released) before its first register
// write, and the set-up writes follow in order. Returns the index of the
// first event after them, or 0 on a mismatch.
size_t checkStartup(const std::vector<TraceEvent>& events) {
    size_t i = 0;
    bool held = false, released = false;
    for (; i < events.size() && events[i].kind == TraceEvent::Kind::Reset; ++i) {
        // Uses held as it stood before this event, so the two updates must keep this order. Hold
        // then release gives true; a release with no hold before it gives false, and so does a
        // sequence that ends held.
        released = held && !events[i].held;
        held = held || events[i].held;
    }
    if (!released) {
        std::cout << "start-up: the controller was not held in reset and released before its set-up\n";
        return 0;
    }
    for (const auto& [reg, value] : lcd_startup::kWrites) {
        if (i >= events.size()) {
            std::cout << "start-up: the trace ends before the write of register " << hex(reg) << "\n";
            return 0;
        }
        // Each event is matched against the next expected write, so an extra event between two
        // set-up writes fails just as a wrong value does.
        const TraceEvent& e = events[i++];
        if (e.kind != TraceEvent::Kind::Register || e.reg != reg || e.value != value) {
            std::cout << "start-up: trace line " << e.line << " is not register " << hex(reg) << " = "
                      << hex(value) << "\n";
            return 0;
        }
    }
    // At least two reset events have been passed by now, so a successful index is never 0 and 0 is
    // free to mean failure.
    return i;
}

// Builds a picture's file name, with each stretch of other characters in the case name reduced to
// one dash and none at either end: case 9 of shapes, "drawLine (0,0)-(5,2)", gives
// shapes-09-drawline-0-0-5-2-expected.png.
std::string fileName(const std::string& suite, size_t number, const std::string& name, const char* kind) {
    std::string slug;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            slug += static_cast<char>(std::tolower(c));
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "-%02zu-", number);
    return suite + prefix + slug + "-" + kind + ".png";
}

std::string describe(std::optional<uint16_t> pixel) { return pixel ? hex(*pixel) : "nothing"; }

// Compares one case; prints what differs.
bool checkCase(const ExpectedCase& expected, const CaseTraffic& actual, size_t number) {
    bool ok = true;
    // Records the failure and carries on, so one pass reports everything wrong with the case.
    auto fail = [&](const std::string& what) {
        std::cout << "case " << number << " (" << expected.name << "): " << what << "\n";
        ok = false;
    };
    // Markers are expected to count from 1 in step with the suite, so a case that ended with
    // another number is reported even if its pixels match.
    if (actual.number != number) fail("ended by marker " + std::to_string(actual.number));
    if (actual.addressX != 0 || actual.addressY != 0) {
        fail("left the GRAM address at (" + std::to_string(actual.addressX) + "," +
             std::to_string(actual.addressY) + ")");
    }
    if (expected.noTraffic && actual.events != 0) {
        fail(std::to_string(actual.events) + " bus events where none were due");
    }
    if (actual.mixedRun) fail("a pixel run of differing colours");
    int differences = 0, rewritten = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto want = expected.pixels.at(x, y), got = actual.pixels.at(x, y);
            // The count rises only on a mismatch, because && skips the increment otherwise. With
            // 20 wrong pixels the first 8 are printed one by one and the total of 20 follows
            // below. A pixel written where none was due counts as much as a missing one.
            if (want != got && differences++ < 8) {
                fail("pixel (" + std::to_string(x) + "," + std::to_string(y) + ") is " + describe(got) +
                     ", expected " + describe(want));
            }
            if (actual.pixels.writes(x, y) > 1) ++rewritten;
        }
    }
    if (differences > 8) fail(std::to_string(differences) + " pixels differ in all");
    // Rewrites are counted for every case but matter only where the expectation asks for single
    // writes; overlapping shapes may write a pixel twice.
    if (expected.eachPixelOnce && rewritten != 0)
        fail(std::to_string(rewritten) + " pixels written more than once");
    return ok;
}

} // namespace

// Exits with 0 when all cases match, 1 when the trace differs from the expectations, and 2 when
// the arguments or the trace file cannot be used.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: display-check <direct|shapes|text> <trace file> <output directory>\n";
        return 2;
    }
    const std::string suiteName = argv[1], tracePath = argv[2], outDir = argv[3];
    Suite suite;
    if (suiteName == "direct")
        suite = directCases();
    else if (suiteName == "shapes")
        suite = shapeCases();
    else if (suiteName == "text")
        suite = textCases();
    else {
        std::cerr << "display-check: no suite named " << suiteName << "\n";
        return 2;
    }
    std::ifstream in(tracePath);
    if (!in) {
        std::cerr << "display-check: cannot read " << tracePath << "\n";
        return 2;
    }
    std::string error;
    const std::vector<TraceEvent> events = readTrace(in, error);
    if (!error.empty()) {
        std::cerr << "display-check: " << error << "\n";
        return 2;
    }

    const size_t afterStartup = checkStartup(events);
    if (afterStartup == 0) return 1;
    const std::vector<CaseTraffic> cases = cutIntoCases(events, afterStartup, display_cases::MARKER_REGISTER);
    // A wrong number of cases already fails the run, but the cases that both sides have are still
    // compared below, to show where they part.
    bool ok = cases.size() == suite.size();
    if (!ok) std::cout << "the trace holds " << cases.size() << " cases, expected " << suite.size() << "\n";
    size_t passed = 0;
    for (size_t i = 0; i < suite.size() && i < cases.size(); ++i) {
        if (checkCase(suite[i], cases[i], i + 1)) {
            ++passed;
            continue;
        }
        ok = false;
        const std::string expectedPng = outDir + "/" + fileName(suiteName, i + 1, suite[i].name, "expected");
        const std::string actualPng = outDir + "/" + fileName(suiteName, i + 1, suite[i].name, "actual");
        // Failing to save a picture only drops this message; the case has already been counted as
        // failed.
        if (suite[i].pixels.savePng(expectedPng) && cases[i].pixels.savePng(actualPng)) {
            std::cout << "  pictures: " << expectedPng << " " << actualPng << "\n";
        }
    }
    std::cout << suiteName << ": " << passed << " of " << suite.size() << " cases as expected\n";
    return ok ? 0 : 1;
}
