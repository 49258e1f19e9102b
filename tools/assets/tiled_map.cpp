/*
 * Turns one tile layer of a Tiled JSON map into 16-bit cells that hold a tile index with flip
 * bits, or the empty marker. convertMap first gets the range of ids from the single tile set,
 * which may be in a file of its own, then picks the layer and has its data decoded from an array
 * or from base64, packed or not. Each id is then checked against the range and rebased to count
 * from 0. The chosen layer is a reference into the parsed map, so the map has to outlive it. The
 * paths of the files read are collected in the result.
 */
#include "tiled_map.hpp"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "asset_error.hpp"
#include "display/image.hpp"

namespace assets {
namespace {

using nlohmann::json;

// Tiled keeps the flips in the top bits of a cell's id: 0x80000005 is tile id 5 flipped across.
// The mask removes these three flags.
constexpr uint32_t kFlipHorizontal = 0x80000000;
constexpr uint32_t kFlipVertical = 0x40000000;
constexpr uint32_t kFlipDiagonal = 0x20000000;
constexpr uint32_t kGidMask = 0x1FFFFFFF;

using up_nivra::up_image::uc_TileMap;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AssetError("cannot read: " + std::string(std::strerror(errno)));
    std::ostringstream text;
    // An empty file puts nothing into the stream and is caught by the next check.
    text << in.rdbuf();
    if (text.str().empty()) throw AssetError("empty file");
    return text.str();
}

json parse(const std::string& text, const std::string& what) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& error) {
        // The library's text starts with its own tag in brackets.
        std::string detail = error.what();
        // Skips the closing bracket and the space after it, so "[tag] parse error" becomes "parse
        // error".
        throw AssetError(what + " is not JSON: " + detail.substr(detail.find(']') + 2));
    }
}

// Fetches a required integer. A missing key, a string or a number written as 8.0 is refused, and
// `where` tells the user which object was at fault.
int64_t number(const json& object, const char* key, const std::string& where) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        throw AssetError(where + " has no whole number \"" + key + "\"");
    return found->get<int64_t>();
}

// The ids from firstGid to firstGid + count - 1 belong to the set.
struct TileSet {
    uint32_t firstGid = 0;
    uint32_t count = 0;
};

// Reads the first id from the map's own entry, and the tile size and count from the external file
// if the entry names one. An external file cannot know its first id, since that depends on the map
// using it.
TileSet readTileSet(const json& map, const std::filesystem::path& mapPath,
                    std::vector<std::string>& sources) {
    auto sets = map.find("tilesets");
    if (sets == map.end() || !sets->is_array() || sets->empty()) throw AssetError("the map has no tile set");
    if (sets->size() > 1)
        throw AssetError("the map has " + std::to_string(sets->size()) +
                         " tile sets; the console's map takes one");
    const json& entry = sets->front();
    TileSet set;
    set.firstGid = uint32_t(number(entry, "firstgid", "the tile set"));
    // Declared out here because `description` may point to it after the block below has ended.
    json external;
    const json* description = &entry;
    if (auto source = entry.find("source"); source != entry.end()) {
        // The source is relative to the map's directory, not to the working directory.
        std::filesystem::path path = mapPath.parent_path() / source->get<std::string>();
        sources.push_back(path.string());
        std::string text;
        try {
            text = readText(path.string());
        } catch (const AssetError& error) {
            // The path is added because the caller would otherwise take the message to be about
            // the map itself.
            throw AssetError("tile set " + path.string() + ": " + error.what());
        }
        external = parse(text, "tile set " + path.string());
        description = &external;
    }
    int64_t width = number(*description, "tilewidth", "the tile set");
    int64_t height = number(*description, "tileheight", "the tile set");
    if (width != 8 || height != 8)
        throw AssetError("the tile set's tiles are " + std::to_string(width) + " x " +
                         std::to_string(height) + ", not 8 x 8");
    int64_t count = number(*description, "tilecount", "the tile set");
    // Indices start at 0, so the highest one possible is tileMask - 1.
    if (count <= 0 || count > uc_TileMap::tileMask)
        throw AssetError("the tile set's " + std::to_string(count) + " tiles are outside 1 to " +
                         std::to_string(uc_TileMap::tileMask));
    set.count = uint32_t(count);
    return set;
}

// Searches the top level of the layer list. With a name, the last tile layer of that name is
// returned; without one, the map must have exactly one tile layer, so that no choice is made
// silently. The reference is valid as long as `map` is.
const json& findLayer(const json& map, const std::string& name) {
    auto layers = map.find("layers");
    if (layers == map.end() || !layers->is_array()) throw AssetError("the map has no layers");
    const json* found = nullptr;
    int tileLayers = 0;
    for (const json& layer : *layers) {
        if (layer.value("type", "") != "tilelayer") continue;
        ++tileLayers;
        // With an empty name the first tile layer is kept, and the count decides afterwards
        // whether it was the only one.
        if (name.empty() ? !found : layer.value("name", "") == name) found = &layer;
    }
    if (!name.empty() && !found) throw AssetError("the map has no tile layer \"" + name + "\"");
    if (tileLayers == 0) throw AssetError("the map has no tile layer");
    if (name.empty() && tileLayers > 1)
        throw AssetError("the map has " + std::to_string(tileLayers) + " tile layers; name the one to take");
    return *found;
}

// Collects six bits a character and takes out a byte whenever eight are held. "TW" is 19 and 22,
// twelve bits in all: the upper eight give 0x4D and four stay for the next character. Bits left at
// the end are dropped, as they are padding.
std::vector<uint8_t> decodeBase64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int held = 0;
    for (char c : text) {
        if (c == '=' || c == '\n' || c == '\r' || c == ' ') continue;
        size_t value = alphabet.find(c);
        if (value == std::string::npos) throw AssetError("the layer's data is not base64");
        // Bytes already taken are not cleared; they move up and out, and the cast to uint8_t below
        // cuts them off.
        bits = bits << 6 | uint32_t(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(uint8_t(bits >> held));
        }
    }
    return bytes;
}

// zlib or gzip, as Tiled writes them; inflate tells them apart by the header.
std::vector<uint8_t> inflateData(const std::vector<uint8_t>& packed, size_t expected) {
    // The buffer has exactly the expected size. Longer data then cannot reach Z_STREAM_END, and
    // shorter data leaves space unused, so the one check below catches both.
    std::vector<uint8_t> bytes(expected);
    z_stream stream{};
    // 15 allows the largest window, and the added 32 turns on the header detection.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) throw AssetError("cannot unpack the layer's data");
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = uInt(packed.size());
    stream.next_out = bytes.data();
    stream.avail_out = uInt(bytes.size());
    int status = inflate(&stream, Z_FINISH);
    size_t produced = bytes.size() - stream.avail_out;
    // Released before the check, so that a throw does not leak zlib's state.
    inflateEnd(&stream);
    if (status != Z_STREAM_END || produced != expected)
        throw AssetError("the layer's compressed data is damaged or not " + std::to_string(expected) +
                         " bytes");
    return bytes;
}

// Gives the ids with their flip bits still in place, one for each cell, whichever way the layer
// stores them.
std::vector<uint32_t> layerGids(const json& layer, size_t cells) {
    const json& data = layer.at("data");
    std::vector<uint32_t> gids;
    if (data.is_array()) {
        for (const json& gid : data) {
            // The full 32 bits are allowed because a cell flipped across has its top bit set.
            if (!gid.is_number_unsigned() || gid.get<uint64_t>() > 0xFFFFFFFF)
                throw AssetError("the layer's data holds something that is not a tile id");
            gids.push_back(gid.get<uint32_t>());
        }
    } else if (data.is_string()) {
        if (layer.value("encoding", "csv") != "base64")
            throw AssetError("the layer's data is a string but its encoding is not base64");
        std::vector<uint8_t> bytes = decodeBase64(data.get<std::string>());
        std::string compression = layer.value("compression", "");
        // Each cell takes four bytes, so the unpacked size is known in advance.
        if (compression == "zlib" || compression == "gzip")
            bytes = inflateData(bytes, cells * 4);
        else if (!compression.empty())
            throw AssetError("the layer's " + compression +
                             " compression is not supported (zlib and gzip are)");
        if (bytes.size() % 4) throw AssetError("the layer's data is not whole 32-bit ids");
        // The ids are stored lowest byte first. Shifting them together works whatever the host's
        // byte order: 05 00 00 80 gives 0x80000005.
        for (size_t i = 0; i < bytes.size(); i += 4)
            gids.push_back(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                           uint32_t(bytes[i + 3]) << 24);
    } else {
        throw AssetError("the layer has no data");
    }
    // Array and uncompressed data have had no check of their length until here.
    if (gids.size() != cells)
        throw AssetError("the layer has " + std::to_string(gids.size()) +
                         " cells, not its width times height (" + std::to_string(cells) + ")");
    return gids;
}

// Column, then row, both from 0: cell 25 of a map 10 wide is (5, 2). The width must not be 0,
// which convertMap has ruled out.
std::string at(size_t cell, uint16_t width) {
    return "(" + std::to_string(cell % width) + ", " + std::to_string(cell / width) + ")";
}

} // namespace

ConvertedMap convertMap(const std::string& path, const std::string& layerName) {
    ConvertedMap out;
    out.sources.push_back(path);
    json map = parse(readText(path), "the file");
    if (!map.is_object()) throw AssetError("the file is not a Tiled map");
    // A map that does not state its orientation is taken as orthogonal.
    if (map.value("orientation", "orthogonal") != "orthogonal")
        throw AssetError("the map is " + map.value("orientation", "") + ", not orthogonal");
    if (map.value("infinite", false))
        throw AssetError("the map is infinite; the console's map has a fixed size");
    TileSet set = readTileSet(map, path, out.sources);
    const json& layer = findLayer(map, layerName);
    int64_t width = number(layer, "width", "the layer");
    int64_t height = number(layer, "height", "the layer");
    // Checked while still 64-bit, since the casts below would quietly wrap a width of 65537 to 1.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        throw AssetError("the layer's size " + std::to_string(width) + " x " + std::to_string(height) +
                         " is outside 1 to 65535 tiles");
    out.width = uint16_t(width);
    out.height = uint16_t(height);
    std::vector<uint32_t> gids = layerGids(layer, size_t(width) * size_t(height));
    for (size_t cell = 0; cell < gids.size(); ++cell) {
        uint32_t gid = gids[cell] & kGidMask;
        // Id 0 marks a cell without a tile, so it is dealt with before the range test, which would
        // refuse it.
        if (gid == 0) {
            out.tiles.push_back(uc_TileMap::empty);
            continue;
        }
        if (gids[cell] & kFlipDiagonal)
            throw AssetError("the tile at " + at(cell, out.width) +
                             " is rotated (diagonal flip); the console flips only across and down");
        // The first comparison keeps the unsigned subtraction from wrapping. With first id 1 and
        // 64 tiles, id 64 is accepted as index 63 and id 65 is refused.
        if (gid < set.firstGid || gid - set.firstGid >= set.count)
            throw AssetError("tile id " + std::to_string(gid) + " at " + at(cell, out.width) +
                             " is outside the tile set (ids " + std::to_string(set.firstGid) + " to " +
                             std::to_string(set.firstGid + set.count - 1) + ")");
        // With first id 1, the cell 0x80000005 becomes index 4 with flipX added.
        uint16_t entry = uint16_t(gid - set.firstGid);
        if (gids[cell] & kFlipHorizontal) entry |= uc_TileMap::flipX;
        if (gids[cell] & kFlipVertical) entry |= uc_TileMap::flipY;
        out.tiles.push_back(entry);
    }
    return out;
}

} // namespace assets
