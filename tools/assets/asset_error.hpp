#pragma once
// A refusal of an input: what is wrong with it, said in one line. The tool
// prints it after the file's name and writes nothing.
#include <stdexcept>
#include <string>

namespace assets {

class AssetError : public std::runtime_error {
public:
    explicit AssetError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace assets
