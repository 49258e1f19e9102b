/*
 * Turns the text of an LCD trace into events, then replays them into one picture per drawing case.
 * readTrace parses line by line and gives up at the first line it cannot read. cutIntoCases takes
 * the resulting list and follows the GRAM address through register writes and pixel runs, closing
 * a case at each marker write. The address carries over from case to case, while the picture and
 * counters start afresh.
 */
#include "lcd_trace.hpp"

#include <cstdio>

namespace display_check {

namespace {

constexpr unsigned kAddressY = 0x20;
constexpr unsigned kAddressX = 0x21;

// The forms are tried in turn, and only a full count of converted fields accepts one. A run with
// differing colours yields four fields in the uniform form, not five, and so falls through to the
// next.
bool parseLine(const std::string& text, TraceEvent& event) {
    unsigned long long cycle = 0;
    unsigned reg = 0, value = 0, first = 0, last = 0;
    int x = 0, y = 0;
    long count = 0;
    char word[16] = {};
    if (std::sscanf(text.c_str(), "%llu reg %x = %x", &cycle, &reg, &value) == 3) {
        event.kind = TraceEvent::Kind::Register;
        event.reg = reg;
        event.value = value;
        return true;
    }
    if (std::sscanf(text.c_str(), "%llu pixels (%d,%d) x%ld colour %x", &cycle, &x, &y, &count, &first) ==
        5) {
        event = TraceEvent{TraceEvent::Kind::Pixels, 0, 0, 0, x, y, count, true, uint16_t(first),
                           uint16_t(first)};
        return true;
    }
    if (std::sscanf(text.c_str(), "%llu pixels (%d,%d) x%ld first %x last %x", &cycle, &x, &y, &count, &first,
                    &last) == 6) {
        event = TraceEvent{
            TraceEvent::Kind::Pixels, 0, 0, 0, x, y, count, false, uint16_t(first), uint16_t(last)};
        return true;
    }
    // The width 15 leaves room for the terminator in the 16-byte word.
    if (std::sscanf(text.c_str(), "%llu reset %15s", &cycle, word) == 2) {
        const std::string state = word;
        if (state != "held" && state != "released") return false;
        event.kind = TraceEvent::Kind::Reset;
        event.held = state == "held";
        return true;
    }
    return false;
}

} // namespace

std::vector<TraceEvent> readTrace(std::istream& in, std::string& error) {
    std::vector<TraceEvent> events;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        // Blank lines are skipped but still counted, so line numbers in errors match the trace.
        if (text.empty()) continue;
        TraceEvent event;
        if (!parseLine(text, event)) {
            error = "trace line " + std::to_string(line) + " not understood: " + text;
            // Events read so far are discarded. The error text tells a failure from an empty
            // trace, as both return an empty list.
            return {};
        }
        event.line = line;
        events.push_back(event);
    }
    return events;
}

std::vector<CaseTraffic> cutIntoCases(const std::vector<TraceEvent>& events, size_t from,
                                      unsigned markerRegister) {
    std::vector<CaseTraffic> cases;
    CaseTraffic current;
    int x = 0, y = 0;
    for (size_t i = from; i < events.size(); ++i) {
        const TraceEvent& e = events[i];
        switch (e.kind) {
        case TraceEvent::Kind::Register:
            if (e.reg == markerRegister) {
                current.number = e.value;
                current.addressX = x;
                current.addressY = y;
                cases.push_back(std::move(current));
                current = CaseTraffic{};
                // This continues the for loop, so the marker itself is not counted as an event of
                // either case.
                continue;
            }
            if (e.reg == kAddressX) x = static_cast<int>(e.value);
            if (e.reg == kAddressY) y = static_cast<int>(e.value);
            break;
        case TraceEvent::Kind::Pixels: {
            // The controller advances along x, on to the next row after the
            // last column and back to the origin after the last pixel.
            long position = long(e.y) * kWidth + e.x;
            for (long n = 0; n < e.count; ++n) {
                // A mixed run records only its end colours, so the pixels between are filled with
                // the first one. The mixedRun flag tells the reader of the case that they are not
                // exact.
                const uint16_t colour = n + 1 == e.count ? e.last : e.first;
                current.pixels.set(position % kWidth, position / kWidth, colour);
                // From (219, 175) the position is 38719, and the next one, 38720, wraps to 0.
                position = (position + 1) % (long(kWidth) * kHeight);
            }
            x = static_cast<int>(position % kWidth);
            y = static_cast<int>(position / kWidth);
            current.mixedRun = current.mixedRun || !e.uniform;
            break;
        }
        case TraceEvent::Kind::Reset:
            break;
        }
        ++current.events;
    }
    return cases;
}

} // namespace display_check
