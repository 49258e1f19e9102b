#pragma once
// The keyboard's keys for the console's buttons and for the emulator's own
// controls, named both by SDL key name and as the DOM's KeyboardEvent.code,
// so the window and a web page map the same keys.
#include "board/board.hpp"

#include <array>

namespace emu {

// What the emulator itself does on a key, beside the console's buttons.
enum class Control {
    Pause,      // pause or resume
    Step,       // while paused: run to the next frame end
    Screenshot, // the panel at 1x as PNG, named by the emulated time
    Quit,
};

struct ButtonKey {
    Button button;
    const char* sdlName;
    const char* domCode;
};

struct ControlKey {
    Control control;
    const char* sdlName;
    const char* domCode;
};

// Arrows for the pad; Z, X, C for A, B, C (left to right, as the buttons'
// names go); F for Flash, R for Reset.
constexpr std::array<ButtonKey, kButtonCount> kButtonKeys = {{
    {Button::A, "Z", "KeyZ"},
    {Button::B, "X", "KeyX"},
    {Button::C, "C", "KeyC"},
    {Button::Up, "Up", "ArrowUp"},
    {Button::Down, "Down", "ArrowDown"},
    {Button::Left, "Left", "ArrowLeft"},
    {Button::Right, "Right", "ArrowRight"},
    {Button::Flash, "F", "KeyF"},
    {Button::Reset, "R", "KeyR"},
}};

constexpr std::array<ControlKey, 4> kControlKeys = {{
    {Control::Pause, "P", "KeyP"},
    {Control::Step, "N", "KeyN"},
    {Control::Screenshot, "F12", "F12"},
    {Control::Quit, "Escape", "Escape"},
}};

// Save states and rewind: F5 saves the machine into the chosen slot, F9
// loads it back, Shift with a digit 1-9 chooses the slot, and while Backspace
// is held the machine runs backwards through its recent past.
enum class StateControl {
    Save,
    Load,
    Rewind,
};

struct StateKey {
    StateControl control;
    const char* sdlName;
    const char* domCode;
};

constexpr std::array<StateKey, 3> kStateKeys = {{
    {StateControl::Save, "F5", "F5"},
    {StateControl::Load, "F9", "F9"},
    {StateControl::Rewind, "Backspace", "Backspace"},
}};
constexpr unsigned kStateSlots = 9;

} // namespace emu
