#pragma once
#include "input/key_map.hpp"

#include <SDL.h>

#include <map>
#include <string>

namespace emu {

// Which keys and game controller buttons do what in the window: the
// defaults (input/key_map.hpp for the keys, the pad and face buttons for
// controllers), each action's replaced by the lines of a settings file that
// name it. The file, one setting a line, `#` starts a comment:
//
//     key.a = Space            # the keys of button A: SDL key names
//     key.up = Up, W
//     key.rewind = Backspace   # a control: pause, step, screenshot, quit,
//                              # fullscreen, fast-forward, speed, save, load, rewind
//     pad.b = a                # controller buttons: SDL's names (a, b, x, y,
//                              # back, start, dpup, dpdown, dpleft, dpright, ...)
//
// An action is a button (a, b, c, up, down, left, right, flash, reset) or a
// control; a key or controller button set for one action leaves the other
// it had by default.
struct KeySettings {
    std::map<SDL_Keycode, Button> buttonKeys;
    std::map<SDL_Keycode, Control> controlKeys;
    std::map<SDL_GameControllerButton, Button> padButtons;
    std::map<SDL_GameControllerButton, Control> padControls;
};

// The defaults with the settings of the file at `path`, if there is one.
// Throws std::runtime_error ("PATH:LINE: what is wrong") for a line that
// does not parse.
KeySettings loadKeySettings(const std::string& path);

} // namespace emu
