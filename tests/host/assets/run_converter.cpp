#include "run_converter.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace asset_tests {
namespace {

std::string shellQuoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

std::string fixture(const std::string& name) { return std::string(FIXTURES) + "/" + name; }

// Named by the process as well, since ctest runs the cases side by side.
std::string freshDirectory(const std::string& name) {
    auto directory = std::filesystem::temp_directory_path() /
                     ("console-assets-test-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory.string();
}

ConverterRun runConverter(const std::vector<std::string>& arguments) {
    std::string errorsFile = std::filesystem::temp_directory_path() /
                             ("console-assets-test-" + std::to_string(getpid()) + ".stderr");
    std::string command = shellQuoted(CONSOLE_ASSETS_TOOL);
    for (const std::string& argument : arguments) command.append(" ").append(shellQuoted(argument));
    command.append(" 2>").append(shellQuoted(errorsFile));
    int status = std::system(command.c_str());
    std::ifstream in(errorsFile);
    std::ostringstream errors;
    errors << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errors.str()};
}

} // namespace asset_tests
