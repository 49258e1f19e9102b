#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// What the console connects to the chip's pins: the buttons, the LCD's
// parallel bus and the sound converter. The board, the LCD bus, the sound
// output and the benchmark's other emulator take their pins from here; the
// README's wiring is checked against it.
namespace emu::wiring {

struct Pin {
    unsigned port, pin;
};

// A, B, C, Up, Down, Left and Right pull their pin high while pressed (the
// program gives them pull-downs). Flash and Reset have pull-ups on the board
// and pull their pin low while pressed; Reset is on the pin whose function 0
// is the chip's RESET input, Flash on its ISP entry pin.
struct ButtonLine {
    std::string_view name;
    Pin pin;
    bool activeLow;
};
inline constexpr std::array kButtons{
    ButtonLine{"A", {1, 9}, false},     ButtonLine{"B", {1, 4}, false},    ButtonLine{"C", {1, 10}, false},
    ButtonLine{"Up", {1, 13}, false},   ButtonLine{"Down", {1, 3}, false}, ButtonLine{"Left", {1, 25}, false},
    ButtonLine{"Right", {1, 7}, false}, ButtonLine{"Flash", {0, 1}, true}, ButtonLine{"Reset", {0, 0}, true},
};

// The LCD controller's bus: CD (low: index, high: data), WR (the bus value is
// taken on its rising edge), RD and RES on one port, and D0..D15 on sixteen
// consecutive pins from D0's.
constexpr Pin kLcdCd{0, 2};
constexpr Pin kLcdWr{1, 12};
constexpr Pin kLcdRd{1, 24};
constexpr Pin kLcdRes{1, 0};
constexpr Pin kLcdD0{2, 3};
constexpr unsigned kLcdDataLines = 16;
static_assert(kLcdWr.port == kLcdRd.port && kLcdWr.port == kLcdRes.port, "WR, RD and RES share a port");

// The 8-bit sound converter: bits 0..3 on four consecutive pins from the low
// nibble's first, bits 4..7 from the high nibble's.
constexpr Pin kSoundLow{1, 28};
constexpr Pin kSoundHigh{2, 20};

} // namespace emu::wiring
