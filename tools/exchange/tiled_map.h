#pragma once
// What the importer takes from a Tiled map, whichever form (TMX or JSON) it
// came in, and the meaning of a cell's bits.
//
// A cell is a global tile id (gid): 0 is an empty cell; otherwise the low 28
// bits less the tile set's firstgid give the tile, and the top four bits are
// Tiled's flips: horizontal, vertical, diagonal (the anti-diagonal mirror,
// which with the other two makes the 90-degree rotations) and, for hexagonal
// maps only, a 120-degree rotation.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr uint32_t GidFlipHorizontal = 0x80000000u;
constexpr uint32_t GidFlipVertical = 0x40000000u;
constexpr uint32_t GidFlipDiagonal = 0x20000000u;
constexpr uint32_t GidRotateHexagonal = 0x10000000u;
constexpr uint32_t GidFlipBits = GidFlipHorizontal | GidFlipVertical | GidFlipDiagonal;
constexpr uint32_t GidTileBits = 0x0FFFFFFFu;

// The sides of maps and tiles that the readers accept before the scene's own
// checks (a map side is a signed 16-bit count in map.bin).
constexpr int64_t TiledMaxMapSide = 32767;
constexpr int64_t TiledMaxTileSide = 4096;

// One tile of a collection tile set: its id (its gid less the set's
// firstgid) and its own picture.
struct TiledTileImage {
    int64_t id = 0;
    std::string image;  // the picture's path, from the map's directory
};

struct TiledTileSet {
    uint32_t firstGid = 1;
    std::string name;  // as written; for messages
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t margin = 0;   // pixels around the sheet
    int32_t spacing = 0;  // pixels between tiles
    int32_t tileCount = -1;  // -1: as many as the image holds
    std::string image;       // the sheet's path, from the map's directory; "" for a collection
    // A collection of single images: its tiles by rising id, none twice;
    // empty for a sheet.
    std::vector<TiledTileImage> images;
    std::string transparent;  // the colour Tiled draws as transparent, "#rrggbb"; "" for none
    std::string where;        // the file that defines the set, for messages
};

struct TiledMap {
    int32_t width = 0;  // in tiles
    int32_t height = 0;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    std::vector<TiledTileSet> tileSets;
    std::string layerName;       // the tile layer taken as the map
    bool layerHidden = false;    // taken though hidden: no tile layer is visible
    std::vector<uint32_t> cells;  // width x height gids, top row first
    // Every other layer, in the order Tiled draws them, as `"name" (object
    // layer)`, `"old" (tile layer, hidden)` or `"trees" (tile layer in group
    // "forest", hidden)`; a group is named only when it holds no layer.
    std::vector<std::string> ignoredLayers;
    // What Tiled would show that the demo cannot (the map layer's or its
    // groups' opacity, offset and tint, a tile set's transparent colour): a
    // line each, naming the file and the layer or tile set.
    std::vector<std::string> dropped;
};

// Reads an external tile set named by a map (its path from the map's
// directory) into text; false with the reason, which names the file.
using ReadTileSetFile =
    std::function<bool(const std::string& path, std::string* text, std::string* reason)>;

// "art/tiles.tsx" and "tiles.png" give "art/tiles.png": a path written in a
// file is relative to that file's directory.
std::string PathBeside(const std::string& file, const std::string& relative);

// "map cell (3, 7)", the place every cell refusal names.
std::string CellPlace(int64_t column, int64_t row);
