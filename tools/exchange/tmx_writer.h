#pragma once
// The Tiled files that export writes, in the layout Tiled 1.8 saves by
// default, so that re-saving in Tiled changes as little as possible: a map
// (.tmx) with one external tile set and one CSV tile layer, and the tile set
// (.tsx) of one sheet image.

#include <cstdint>
#include <string>
#include <vector>

struct TmxLayout {
    int32_t width = 0;  // in tiles
    int32_t height = 0;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    std::string tileSetSource;  // the .tsx, relative to the map
    std::string layerName;
    std::vector<uint32_t> cells;  // width x height gids, top row first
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

std::string FormatTmx(const TmxLayout& map);
std::string FormatTsx(const TsxLayout& tileSet);
