// console-assets: makes one file of a program (a PNG picture, sprite sheet or
// tile set, a Tiled map, a WAV sound) into C++ constant data of the console's
// types, a header NAME.hpp and a source NAME.cpp in the output directory.
//
//   console-assets image|tiles|map|sound INPUT --out DIR --name NAME [options]
//     --depth 1|2|4|8|16   bits per pixel (image, tiles); if not given, the least that holds the colours
//                          for an image and 8 for tiles
//     --frame WxH          the frame size of a sprite sheet (image)
//     --reduce             reduce the colours to the depth's count instead of refusing (image, tiles)
//     --layer NAME         the tile layer to take (map); needed when the map has more than one
//     --rate HZ            the mixer's sample rate (sound; required)
//     --depfile FILE       a make-style list of the files read (map: its external tile set)
//
// Bad input is one line, "INPUT: what is wrong", exit status 2, and no file
// written.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "asset_error.hpp"
#include "image_convert.hpp"
#include "png_reader.hpp"
#include "source_writer.hpp"
#include "sound_convert.hpp"
#include "tiled_map.hpp"

namespace {

constexpr int kExitBadInput = 2;

struct UsageError {
    std::string what;
};

struct Arguments {
    std::string kind;
    std::string input;
    std::map<std::string, std::string> options; // without the leading "--"; flags map to ""
};

bool isFlag(const std::string& option) { return option == "reduce"; }

Arguments parse(int argc, char** argv) {
    static const char* known[] = {"out", "name", "depth", "frame", "reduce", "layer", "rate", "depfile"};
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word.rfind("--", 0) != 0) {
            if (arguments.kind.empty())
                arguments.kind = word;
            else if (arguments.input.empty())
                arguments.input = word;
            else
                throw UsageError{"unexpected argument " + word};
            continue;
        }
        std::string option = word.substr(2);
        if (std::find(std::begin(known), std::end(known), option) == std::end(known))
            throw UsageError{"unknown option " + word};
        if (isFlag(option)) {
            arguments.options[option] = "";
        } else {
            if (i + 1 == argc) throw UsageError{word + " needs a value"};
            arguments.options[option] = argv[++i];
        }
    }
    if (arguments.kind != "image" && arguments.kind != "tiles" && arguments.kind != "map" &&
        arguments.kind != "sound")
        throw UsageError{"the first argument is image, tiles, map or sound"};
    if (arguments.input.empty()) throw UsageError{"no input file"};
    for (const char* required : {"out", "name"})
        if (!arguments.options.count(required))
            throw UsageError{std::string("--") + required + " is required"};
    return arguments;
}

bool isIdentifier(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

uint32_t positive(const std::string& text, const std::string& what) {
    size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(text, &used);
    } catch (const std::exception&) {}
    if (used != text.size() || value == 0 || value > 0xFFFFFFFF)
        throw UsageError{what + " " + text + " is not a positive whole number"};
    return uint32_t(value);
}

assets::ImageOptions imageOptions(const Arguments& arguments, bool tiles) {
    assets::ImageOptions options;
    if (auto depth = arguments.options.find("depth"); depth != arguments.options.end()) {
        uint32_t bits = positive(depth->second, "--depth");
        if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)
            throw UsageError{"--depth is 1, 2, 4, 8 or 16"};
        options.depth = int(bits);
    }
    options.reduceColours = arguments.options.count("reduce") > 0;
    if (tiles) {
        if (arguments.options.count("frame")) throw UsageError{"tiles are 8x8: no --frame"};
        options.frameWidth = options.frameHeight = 8;
        // The tile screen copies 8-bit tiles fastest: a tile set takes that
        // depth unless given another, which saves flash at some speed.
        if (!options.depth) options.depth = 8;
    } else if (auto frame = arguments.options.find("frame"); frame != arguments.options.end()) {
        size_t x = frame->second.find('x');
        if (x == std::string::npos) throw UsageError{"--frame is WIDTHxHEIGHT"};
        options.frameWidth = positive(frame->second.substr(0, x), "--frame's width");
        options.frameHeight = positive(frame->second.substr(x + 1), "--frame's height");
    }
    return options;
}

void convert(const Arguments& arguments) {
    const std::string& name = arguments.options.at("name");
    if (!isIdentifier(name)) throw UsageError{"--name " + name + " is not a C++ identifier"};
    assets::GeneratedFiles files = assets::filesFor(arguments.options.at("out"), name);
    std::vector<std::string> read{arguments.input};
    if (arguments.kind == "image" || arguments.kind == "tiles") {
        assets::ImageOptions options = imageOptions(arguments, arguments.kind == "tiles");
        assets::ConvertedImage image = assets::convertImage(assets::readPng(arguments.input), options);
        assets::writeImage(files, name, arguments.input, image);
    } else if (arguments.kind == "map") {
        auto layer = arguments.options.find("layer");
        assets::ConvertedMap map =
            assets::convertMap(arguments.input, layer == arguments.options.end() ? "" : layer->second);
        assets::writeMap(files, name, arguments.input, map);
        read = map.sources;
    } else {
        auto rate = arguments.options.find("rate");
        if (rate == arguments.options.end()) throw UsageError{"a sound needs --rate"};
        assets::ConvertedSound sound =
            assets::convertSound(arguments.input, positive(rate->second, "--rate"));
        assets::writeSound(files, name, arguments.input, sound);
    }
    if (auto depfile = arguments.options.find("depfile"); depfile != arguments.options.end())
        assets::writeDepfile(depfile->second, files.header, read);
}

} // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    try {
        arguments = parse(argc, argv);
        convert(arguments);
    } catch (const UsageError& error) {
        std::cerr << "console-assets: " << error.what << '\n';
        return kExitBadInput;
    } catch (const std::exception& error) {
        std::cerr << arguments.input << ": " << error.what() << '\n';
        return kExitBadInput;
    }
    return 0;
}
