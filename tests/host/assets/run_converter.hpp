#pragma once
// Runs console-assets as the build does and reads back what it said.
#include <string>
#include <vector>

namespace asset_tests {

struct ConverterRun {
    int status = 0;
    std::string errors; // its standard error
};

ConverterRun runConverter(const std::vector<std::string>& arguments);

// A fresh empty directory under the test's temporary directory.
std::string freshDirectory(const std::string& name);

std::string fixture(const std::string& name);

} // namespace asset_tests
