// The key settings file: a line replaces its action's defaults, keys and
// controller buttons apart, and a line that does not parse names its place.
#include "window/key_settings.hpp"

#include "scratch_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace emu {
namespace {

namespace fs = std::filesystem;

// Each test gets its settings by parsing a file: load writes the given text to keys.conf in a
// scratch folder and reads it back through loadKeySettings. The tests then look up the resulting
// maps, which go from a key or controller button to its action, or catch the std::runtime_error
// that a bad line raises.
struct KeySettingsTest : ::testing::Test {
    const fs::path path = scratch::folder("keys") / "keys.conf";
    KeySettings load(const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the next line reads it.
        std::ofstream(path) << text;
        return loadKeySettings(path.string());
    }
};

SDL_Keycode key(const char* name) { return SDL_GetKeyFromName(name); }

TEST_F(KeySettingsTest, WithoutAFileTheDefaults) {
    const KeySettings keys = loadKeySettings((path.string() + ".none").c_str());
    EXPECT_EQ(keys.buttonKeys.at(key("Z")), Button::A);
    EXPECT_EQ(keys.controlKeys.at(key("Backspace")), Control::Rewind);
    EXPECT_EQ(keys.padButtons.at(SDL_CONTROLLER_BUTTON_START), Button::Reset);
    EXPECT_TRUE(keys.padControls.empty());
}

TEST_F(KeySettingsTest, ALineReplacesItsActionsDefaultsAndTakesItsKeysFromOthers) {
    const KeySettings keys = load("# mine\n"
                                  "key.a = Space, Return   # two keys\n"
                                  "key.rewind = Z\n"
                                  "  pad.b = a\n"
                                  "pad.save = leftshoulder\n");
    EXPECT_EQ(keys.buttonKeys.at(key("Space")), Button::A);
    EXPECT_EQ(keys.buttonKeys.at(key("Return")), Button::A);
    EXPECT_EQ(keys.controlKeys.at(key("Z")), Control::Rewind); // Z was A's, which now has others
    EXPECT_EQ(keys.buttonKeys.count(key("Z")), 0u);
    EXPECT_EQ(keys.controlKeys.count(key("Backspace")), 0u); // rewind's default is gone
    EXPECT_EQ(keys.buttonKeys.at(key("X")), Button::B);      // the keyboard's B is untouched
    // The maps are keyed by the physical button: "pad.b = a" makes controller button A press B,
    // and controller button B, the default, then has no entry.
    EXPECT_EQ(keys.padButtons.at(SDL_CONTROLLER_BUTTON_A), Button::B);
    EXPECT_EQ(keys.padButtons.count(SDL_CONTROLLER_BUTTON_B), 0u);
    EXPECT_EQ(keys.padControls.at(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), Control::SaveState);
}

TEST_F(KeySettingsTest, ABadLineNamesTheFileAndTheLine) {
    // Lines count from 1 and blank ones count too, so "\npad.a = trigger\n" is reported at 2.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"key.a = Z\nkey.jump = Space\n", ":2: unknown action 'jump'"},
        {"key.a = NoSuchKey\n", ":1: unknown key 'NoSuchKey'"},
        {"\npad.a = trigger\n", ":2: unknown controller button 'trigger'"},
        {"a = Z\n", ":1: expected key.ACTION"},
        {"mouse.a = Z\n", ":1: expected key.ACTION"},
        {"key.a Z\n", ":1: expected key.ACTION"},
    };
    for (const auto& c : cases) {
        try {
            load(c.text);
            // Reached only if load accepted the text; the failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            // Searching backwards from position 0 can match only at the start, so this checks a
            // prefix and the message may go on after it.
            EXPECT_EQ(std::string(e.what()).rfind(path.string() + c.says, 0), 0u) << e.what();
        }
    }
}

} // namespace
} // namespace emu
