// Fuzzes the command-line parser, button scripts included: the input is the
// argument list, one argument a line. Parsing either gives options or throws
// a UsageError.
#include "frontend/options.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    try {
        emu::parseOptions(args);
    } catch (const emu::UsageError&) {}
    return 0;
}
