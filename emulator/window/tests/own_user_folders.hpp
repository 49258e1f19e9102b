#pragma once
// The window's user folders (its EEPROM files in the data folder, its keys in
// the config folder) made the test's own, empty ones, so that no test reads
// the user's keys or writes beside the user's saves.
#include <cstdlib>

#include "scratch_folder.hpp"

namespace emu {

inline void useOwnUserFolders() {
    ::setenv("XDG_DATA_HOME", scratch::folder("data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", scratch::folder("config").c_str(), 1);
}

} // namespace emu
