#pragma once
// A run of the command-line front end inside the test, and the test images'
// paths.
#include "frontend/console_emu.hpp"

#include <sstream>
#include <string>
#include <vector>

namespace emu::console_run {

struct Result {
    int code;
    std::string out;
    std::string err;
};

inline Result run(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = runConsoleEmu(args, out, err);
    return {code, out.str(), err.str()};
}

inline std::string image(const std::string& name) { return TEST_IMAGE_DIR "/" + name; }

} // namespace emu::console_run
