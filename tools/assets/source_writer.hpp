#pragma once
// The C++ that a program compiles: for each asset a header with its named
// constant (constexpr, so its sizes are known at compile time) and a source
// file with its data. Written to temporary files that are renamed when all
// is written, so that a failed run leaves nothing half-written.
#include <string>

#include "image_convert.hpp"
#include "sound_convert.hpp"
#include "tiled_map.hpp"

namespace assets {

struct GeneratedFiles {
    std::string header; // DIR/NAME.hpp
    std::string source; // DIR/NAME.cpp
};

GeneratedFiles filesFor(const std::string& directory, const std::string& name);

// `origin` is the input's file name, told in the files' first line.
void writeImage(const GeneratedFiles& files, const std::string& name, const std::string& origin,
                const ConvertedImage& image);
void writeMap(const GeneratedFiles& files, const std::string& name, const std::string& origin,
              const ConvertedMap& map);
void writeSound(const GeneratedFiles& files, const std::string& name, const std::string& origin,
                const ConvertedSound& sound);

// Neither file is replaced until both are written in full.
void writeBoth(const GeneratedFiles& files, const std::string& header, const std::string& source);

// A make-style list of what the output depends on, for the build to watch.
void writeDepfile(const std::string& path, const std::string& target, const std::vector<std::string>& inputs);

} // namespace assets
