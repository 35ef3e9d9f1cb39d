#pragma once
// The Tiled files that export writes, in the layout Tiled 1.8 saves by
// default, so that re-saving in Tiled changes as little as possible: a map
// (.tmx) with one external tile set and one CSV tile layer, and the tile set
// (.tsx) of one sheet image. A map whose CSV would make the file larger than
// the readers take has its layer as zlib-compressed base64 instead, which
// Tiled and our readers read alike.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TmxLayout {
    int32_t width = 0;  // in tiles
    int32_t height = 0;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    std::string tileSetSource;  // the .tsx, relative to the map
    std::string layerName;
    // Fills the width gids of a row, top row first: the map is visited a row
    // at a time and never held whole as gids.
    std::function<void(int32_t row, uint32_t* gids)> rowGids;
    size_t largestFile = 0;  // the most bytes the CSV form may take
};

struct TsxLayout {
    std::string name;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t tileCount = 0;
    int32_t columns = 0;
    std::string imageSource;  // relative to the .tsx
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
};

// False with the reason when zlib refuses.
bool FormatTmx(const TmxLayout& map, std::string* text, std::string* reason);
std::string FormatTsx(const TsxLayout& tileSet);
