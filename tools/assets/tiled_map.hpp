#pragma once
// A tile layer of a map in Tiled's JSON format, made into the console's tile
// map: tile numbers of the map's one tile set of 8 x 8 tiles, with the flip
// bits, and empty cells.
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct ConvertedMap {
    uint16_t width = 0; // in tiles
    uint16_t height = 0;
    std::vector<uint16_t> tiles;      // row by row, in the console's encoding
    std::vector<std::string> sources; // the files read: the map and an external tile set
};

// `layer` names the tile layer to take; empty when the map has only one.
// Throws AssetError for what the console's map cannot hold or the file does
// not say: ids outside the tile set, tiles that are not 8 x 8, rotated tiles.
ConvertedMap convertMap(const std::string& path, const std::string& layer);

} // namespace assets
