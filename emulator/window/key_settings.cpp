/*
 * Builds the window's key and controller bindings: the built-in tables first, then the settings
 * file on top, line by line. Each line is split into kind, action and values; forget() takes away
 * what the action had, then assign() binds each value listed. Later lines therefore win over
 * earlier ones and over the defaults. The first line that does not parse ends the load with an
 * exception, so no partial settings are returned.
 */
#include "window/key_settings.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <variant>

namespace emu {

namespace {
struct PadDefault {
    SDL_GameControllerButton sdl;
    Button button;
};
// The pad and the face buttons, with Back for Flash and Start for Reset
// (which opens the system menu).
constexpr std::array<PadDefault, 10> kPadDefaults = {{
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Button::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Button::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Button::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Button::Right},
    {SDL_CONTROLLER_BUTTON_A, Button::A},
    {SDL_CONTROLLER_BUTTON_B, Button::B},
    {SDL_CONTROLLER_BUTTON_X, Button::C},
    {SDL_CONTROLLER_BUTTON_Y, Button::C},
    {SDL_CONTROLLER_BUTTON_BACK, Button::Flash},
    {SDL_CONTROLLER_BUTTON_START, Button::Reset},
}};

using Action = std::variant<Button, Control>;

// Carriage returns count as blanks, so lines ending in CR LF read the same. Text of blanks alone
// gives an empty string.
std::string trim(const std::string& text) {
    const size_t from = text.find_first_not_of(" \t\r");
    if (from == std::string::npos) return "";
    return text.substr(from, text.find_last_not_of(" \t\r") - from + 1);
}

// Buttons are tried before controls, so a name found in both means the button.
std::optional<Action> actionNamed(const std::string& name) {
    if (const std::optional<Button> button = buttonNamed(name)) return *button;
    for (const ControlKey& key : kControlKeys)
        if (name == key.name) return key.control;
    return std::nullopt;
}

// Comparing as Action also compares which alternative is held, so a button never matches a control
// with the same underlying number.
template <class Key>
void forget(std::map<Key, Button>& buttons, std::map<Key, Control>& controls, const Action& action) {
    std::erase_if(buttons, [&](const auto& entry) { return Action(entry.second) == action; });
    std::erase_if(controls, [&](const auto& entry) { return Action(entry.second) == action; });
}

// Clearing both maps first keeps a key in at most one of them, whatever it did before.
template <class Key>
void assign(std::map<Key, Button>& buttons, std::map<Key, Control>& controls, Key key, const Action& action) {
    buttons.erase(key);
    controls.erase(key);
    if (const Button* button = std::get_if<Button>(&action))
        buttons[key] = *button;
    else
        controls[key] = std::get<Control>(action);
}
} // namespace

KeySettings loadKeySettings(const std::string& path) {
    KeySettings settings;
    for (const ButtonKey& k : kButtonKeys) settings.buttonKeys[SDL_GetKeyFromName(k.sdlName)] = k.button;
    for (const ControlKey& k : kControlKeys) settings.controlKeys[SDL_GetKeyFromName(k.sdlName)] = k.control;
    for (const PadDefault& d : kPadDefaults) settings.padButtons[d.sdl] = d.button;

    std::ifstream file(path);
    if (!file) return settings;
    unsigned number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        auto fail = [&](const std::string& what) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + what);
        };
        // The comment is cut before anything else is parsed, so a value cannot contain '#'.
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        // For "key.up = Up, W" the steps below give kind "key", action "up" and the values "Up"
        // and "W".
        const size_t equals = line.find('=');
        const std::string name = trim(line.substr(0, equals));
        const size_t dot = name.find('.');
        const std::string kind = name.substr(0, dot);
        if (equals == std::string::npos || dot == std::string::npos || (kind != "key" && kind != "pad"))
            fail("expected key.ACTION = KEY, ... or pad.ACTION = BUTTON, ...");
        const std::optional<Action> action = actionNamed(name.substr(dot + 1));
        if (!action) fail("unknown action '" + name.substr(dot + 1) + "'");
        // Done once per line, before the values: "key.a =" leaves button A with no key, and a
        // second line for an action replaces the first.
        if (kind == "key")
            forget(settings.buttonKeys, settings.controlKeys, *action);
        else
            forget(settings.padButtons, settings.padControls, *action);
        std::istringstream values(line.substr(equals + 1));
        for (std::string value; std::getline(values, value, ',');) {
            value = trim(value);
            if (kind == "key") {
                const SDL_Keycode key = SDL_GetKeyFromName(value.c_str());
                if (key == SDLK_UNKNOWN) fail("unknown key '" + value + "'");
                assign(settings.buttonKeys, settings.controlKeys, key, *action);
            } else {
                const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(value.c_str());
                if (button == SDL_CONTROLLER_BUTTON_INVALID)
                    fail("unknown controller button '" + value + "'");
                assign(settings.padButtons, settings.padControls, button, *action);
            }
        }
    }
    return settings;
}

} // namespace emu
