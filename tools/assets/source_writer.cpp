/*
 * Builds C++ text for converted images, maps and sounds in memory, then puts it on disk through
 * temporary files. Each asset writer makes the array declarations, the constant that points at
 * them and the source with the values, and passes the finished header and source to writeBoth.
 * Array names and sizes are repeated in header and source, so both must come from the same name
 * and vector. The name goes into the code as it stands: it must be a valid identifier and match
 * the header's file name, which the source includes.
 */
#include "source_writer.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "asset_error.hpp"

namespace assets {
namespace {

constexpr const char* kNamespace = "up_assets";

// The directory is left out, so the text does not change with where the input lies.
std::string banner(const std::string& origin) {
    return "// Made by console-assets from " + std::filesystem::path(origin).filename().string() +
           "; not to be edited.\n";
}

// Writes twelve values to a line, each with exactly `digits` hex digits, highest first. With 4
// digits, 0x0A3C is shifted by 12, 8, 4 and 0 to give 0, A, 3 and C. Too small a count would
// silently cut off the high digits, so bytes take 2 and 16-bit values 4.
template <typename Value>
void appendValues(std::ostringstream& out, const std::vector<Value>& values, int digits) {
    static const char* hex = "0123456789ABCDEF";
    for (size_t i = 0; i < values.size(); ++i) {
        out << (i % 12 == 0 ? "\n    " : " ") << "0x";
        for (int d = digits - 1; d >= 0; --d) out << hex[(values[i] >> (4 * d)) & 0xF];
        out << ',';
    }
    out << '\n';
}

// The constant's initialiser names arrays in the nested data namespace, so the declarations have
// to stand before it.
std::string header(const std::string& origin, const char* include, const std::string& declarations,
                   const std::string& constant) {
    std::ostringstream out;
    out << "#pragma once\n" << banner(origin) << "#include <cstdint>\n\n#include \"" << include << "\"\n\n";
    out << "namespace " << kNamespace << " {\nnamespace data {\n"
        << declarations << "} // namespace data\n\n";
    out << constant << "} // namespace " << kNamespace << '\n';
    return out.str();
}

// Including the header is needed for linking: a const array at namespace scope is local to its
// source file unless an extern declaration has been seen first.
std::string sourceStart(const std::string& origin, const std::string& name) {
    return banner(origin) + "#include \"" + name + ".hpp\"\n\nnamespace " + kNamespace + "::data {\n";
}

std::string sourceEnd() { return std::string("} // namespace ") + kNamespace + "::data\n"; }

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a full disk may show up only here. The check therefore comes
    // after it.
    out.close();
    if (!out) throw AssetError("cannot write " + path + ": " + std::strerror(errno));
}

} // namespace

GeneratedFiles filesFor(const std::string& directory, const std::string& name) {
    std::filesystem::path base(directory);
    return {(base / (name + ".hpp")).string(), (base / (name + ".cpp")).string()};
}

// Nothing at the final paths is touched until both temporary files are complete.
void writeBoth(const GeneratedFiles& files, const std::string& headerText, const std::string& sourceText) {
    std::string headerTemporary = files.header + ".part";
    std::string sourceTemporary = files.source + ".part";
    try {
        writeFile(headerTemporary, headerText);
        writeFile(sourceTemporary, sourceText);
    } catch (const AssetError&) {
        // The failure may have come before the second file existed; the result of remove is
        // ignored, so that does no harm.
        std::remove(headerTemporary.c_str());
        std::remove(sourceTemporary.c_str());
        throw;
    }
    // The header last: a build that sees the new header also sees its data.
    std::filesystem::rename(sourceTemporary, files.source);
    std::filesystem::rename(headerTemporary, files.header);
}

void writeImage(const GeneratedFiles& files, const std::string& name, const std::string& origin,
                const ConvertedImage& image) {
    // Below 16 bits a pixel is a palette index. This one flag decides the palette's declaration,
    // its definition and the pointer in the constant, which have to agree or the generated code
    // would not build.
    bool indexed = image.bitsPerPixel < 16;
    std::ostringstream declarations;
    declarations << "extern const uint8_t " << name << "_pixels[" << image.pixels.size() << "];\n";
    if (indexed)
        declarations << "extern const uint16_t " << name << "_palette[" << image.palette.size() << "];\n";
    std::ostringstream constant;
    // The cast to int makes the stream print a number even for a byte type, which would come out
    // as a character.
    constant << "// " << image.width << " x " << image.height << ", " << image.frames << " frame"
             << (image.frames == 1 ? "" : "s") << ", " << int(image.bitsPerPixel) << " bits per pixel\n";
    // The values are matched to the members of uc_Image by position, so a change in that type's
    // member order must be followed here.
    constant << "inline constexpr up_nivra::up_image::uc_Image " << name << " = {" << image.width << ", "
             << image.height << ", " << image.frames << ", " << int(image.bitsPerPixel) << ", "
             << (image.hasTransparent ? "up_nivra::up_image::uc_Image::hasTransparent" : "0") << ", "
             << image.transparent << ", " << image.palette.size() << ", "
             << (indexed ? "data::" + name + "_palette" : std::string("nullptr")) << ", data::" << name
             << "_pixels};\n";

    std::ostringstream source;
    source << sourceStart(origin, name);
    // On a word boundary: RGB565 pixels are read by the halfword, and the tile
    // screen reads a tile set's rows by the word.
    source << "alignas(4) const uint8_t " << name << "_pixels[" << image.pixels.size() << "] = {";
    appendValues(source, image.pixels, 2);
    source << "};\n";
    // A direct-colour image gets no palette array, since its constant holds nullptr instead.
    if (indexed) {
        source << "const uint16_t " << name << "_palette[" << image.palette.size() << "] = {";
        appendValues(source, image.palette, 4);
        source << "};\n";
    }
    source << sourceEnd();
    writeBoth(files, header(origin, "display/image.hpp", declarations.str(), constant.str()), source.str());
}

// Each map cell becomes one 16-bit value, already holding the tile index and flip bits that
// convertMap put together. As with images, the constant is filled by position.
void writeMap(const GeneratedFiles& files, const std::string& name, const std::string& origin,
              const ConvertedMap& map) {
    std::ostringstream declarations;
    declarations << "extern const uint16_t " << name << "_tiles[" << map.tiles.size() << "];\n";
    std::ostringstream constant;
    constant << "// " << map.width << " x " << map.height << " tiles\n";
    constant << "inline constexpr up_nivra::up_image::uc_TileMap " << name << " = {" << map.width << ", "
             << map.height << ", data::" << name << "_tiles};\n";
    std::ostringstream source;
    source << sourceStart(origin, name);
    source << "const uint16_t " << name << "_tiles[" << map.tiles.size() << "] = {";
    appendValues(source, map.tiles, 4);
    source << "};\n" << sourceEnd();
    writeBoth(files, header(origin, "display/image.hpp", declarations.str(), constant.str()), source.str());
}

// The constant carries the sample count and the rate beside the pointer, because the array's size
// is lost once it is held as a pointer.
void writeSound(const GeneratedFiles& files, const std::string& name, const std::string& origin,
                const ConvertedSound& sound) {
    std::ostringstream declarations;
    declarations << "extern const uint8_t " << name << "_samples[" << sound.samples.size() << "];\n";
    std::ostringstream constant;
    constant << "inline constexpr up_nivra::up_sound::uc_Sample " << name << " = {data::" << name
             << "_samples, " << sound.samples.size() << ", " << sound.rate << "};\n";
    std::ostringstream source;
    source << sourceStart(origin, name);
    source << "const uint8_t " << name << "_samples[" << sound.samples.size() << "] = {";
    appendValues(source, sound.samples, 2);
    source << "};\n" << sourceEnd();
    writeBoth(files, header(origin, "hardware/sound_sample.hpp", declarations.str(), constant.str()),
              source.str());
}

void writeDepfile(const std::string& path, const std::string& target,
                  const std::vector<std::string>& inputs) {
    std::string text = target + ":";
    for (const std::string& input : inputs) {
        text += " ";
        for (char c : input) text += c == ' ' ? std::string("\\ ") : std::string(1, c);
    }
    text += "\n";
    // The rename puts the finished list in place in one step, so a build does not read half of it.
    std::string temporary = path + ".part";
    writeFile(temporary, text);
    std::filesystem::rename(temporary, path);
}

} // namespace assets
