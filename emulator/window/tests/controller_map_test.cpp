#include "input/controller_map.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

namespace emu {
namespace {

// The window finds every controller button by the name the map gives it.
TEST(ControllerMap, SdlKnowsEveryName) {
    for (const ControllerButton& b : kControllerButtons)
        EXPECT_NE(SDL_GameControllerGetButtonFromString(b.sdlName), SDL_CONTROLLER_BUTTON_INVALID)
            << b.sdlName;
}

} // namespace
} // namespace emu
