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
    Step,       // while paused: run on a fixed 20 ms of emulated time
    Screenshot, // the panel at 1x as PNG, named by the emulated time
    Quit,
    Fullscreen,  // fullscreen or back (Alt+Enter too)
    FastForward, // while held: as fast as the host goes, silent
    Speed,       // the next of the speeds 0.5, 1, 2
    SaveState,   // the machine into the chosen slot (Shift+1..9 choose)
    LoadState,   // the machine from the chosen slot
    Rewind,      // while held: back through the last seconds
};

struct ButtonKey {
    Button button;
    const char* sdlName;
    const char* domCode;
};

struct ControlKey {
    Control control;
    const char* name; // as the settings file and the page name it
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

constexpr std::array<ControlKey, 10> kControlKeys = {{
    {Control::Pause, "pause", "P", "KeyP"},
    {Control::Step, "step", "N", "KeyN"},
    {Control::Screenshot, "screenshot", "F12", "F12"},
    {Control::Quit, "quit", "Escape", "Escape"},
    {Control::Fullscreen, "fullscreen", "F11", "F11"},
    {Control::FastForward, "fast-forward", "Tab", "Tab"},
    {Control::Speed, "speed", "S", "KeyS"},
    {Control::SaveState, "save", "F5", "F5"},
    {Control::LoadState, "load", "F9", "F9"},
    {Control::Rewind, "rewind", "Backspace", "Backspace"},
}};

} // namespace emu
