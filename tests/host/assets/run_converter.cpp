/*
 * Builds a shell command from an argument list, runs the converter with its standard error sent to
 * a file in the scratch folder, and returns the exit status with that file's text.
 */
#include "run_converter.hpp"
#include "scratch_folder.hpp"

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
    // A quote cannot be escaped inside single quotes, so the word is closed, \' added and the word
    // reopened.
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

std::string fixture(const std::string& name) { return std::string(FIXTURES) + "/" + name; }

std::string freshDirectory(const std::string& name) { return scratch::folder(name).string(); }

ConverterRun runConverter(const std::vector<std::string>& arguments) {
    const std::string errorsFile = scratch::root() / "converter.stderr";
    std::string command = shellQuoted(CONSOLE_ASSETS_TOOL);
    for (const std::string& argument : arguments) command.append(" ").append(shellQuoted(argument));
    command.append(" 2>").append(shellQuoted(errorsFile));
    int status = std::system(command.c_str());
    std::ifstream in(errorsFile);
    std::ostringstream errors;
    errors << in.rdbuf();
    // No exit status is -1, so a run that did not end by exiting fails a check for 0 or 2.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errors.str()};
}

} // namespace asset_tests
