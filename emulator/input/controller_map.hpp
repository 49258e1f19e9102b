#pragma once
// A game controller's buttons for the console's buttons, named both by SDL's
// game controller name and by their index in the browser Gamepad API's
// standard layout, so the window and a web page map the same buttons.
#include "board/board.hpp"

#include <array>

namespace emu {

struct ControllerButton {
    Button button;
    const char* sdlName;    // as SDL_GameControllerGetButtonFromString reads it
    unsigned standardIndex; // Gamepad.buttons[] with mapping "standard"
};

// The pad and the face buttons (bottom A, right B, left and top C), with Back
// for Flash and Start for Reset (which opens the system menu).
constexpr std::array<ControllerButton, 10> kControllerButtons = {{
    {Button::Up, "dpup", 12},
    {Button::Down, "dpdown", 13},
    {Button::Left, "dpleft", 14},
    {Button::Right, "dpright", 15},
    {Button::A, "a", 0},
    {Button::B, "b", 1},
    {Button::C, "x", 2},
    {Button::C, "y", 3},
    {Button::Flash, "back", 8},
    {Button::Reset, "start", 9},
}};

} // namespace emu
