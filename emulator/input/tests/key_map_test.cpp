#include "input/controller_map.hpp"
#include "input/key_map.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace emu {
namespace {

// Every button has a key, and no key does two things in either naming.
TEST(KeyMap, EveryButtonOnceAndNoKeyTwice) {
    std::set<unsigned> buttons;
    std::set<std::string> sdlNames, domCodes;
    for (const ButtonKey& key : kButtonKeys) {
        buttons.insert(unsigned(key.button));
        EXPECT_TRUE(sdlNames.insert(key.sdlName).second) << key.sdlName;
        EXPECT_TRUE(domCodes.insert(key.domCode).second) << key.domCode;
    }
    for (const ControlKey& key : kControlKeys) {
        EXPECT_TRUE(sdlNames.insert(key.sdlName).second) << key.sdlName;
        EXPECT_TRUE(domCodes.insert(key.domCode).second) << key.domCode;
    }
    EXPECT_EQ(buttons.size(), kButtonCount);
}

// Every button has a controller button, and no controller button does two
// things in either naming.
TEST(ControllerMap, EveryButtonAndNoControllerButtonTwice) {
    std::set<unsigned> buttons, indices;
    std::set<std::string> sdlNames;
    for (const ControllerButton& b : kControllerButtons) {
        buttons.insert(unsigned(b.button));
        EXPECT_TRUE(sdlNames.insert(b.sdlName).second) << b.sdlName;
        EXPECT_TRUE(indices.insert(b.standardIndex).second) << b.standardIndex;
        EXPECT_LE(b.standardIndex, 16u) << "the standard layout has 17 buttons";
    }
    EXPECT_EQ(buttons.size(), kButtonCount);
}

} // namespace
} // namespace emu
