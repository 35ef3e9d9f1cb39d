#pragma once
// What the Tiled map fuzz targets share: an input is a map's text, then
// optionally a NUL byte and the text of the external tile set "tiles.tsx" it
// may name (any other file is missing), and an accepted map is checked
// against the limits its readers promise.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/exchange/tiled_map.h"

struct TiledMapInput {
    std::string map;
    std::string tileSet;
};

TiledMapInput SplitTiledMapInput(const uint8_t* data, size_t size);

// Reads "tiles.tsx" (or "tiles.tsj") from the input; refuses any other path.
ReadTileSetFile TileSetFromInput(const TiledMapInput& input);

// Stops the run unless the map or the refusal keeps the readers' promises.
void CheckTiledMap(bool read, const TiledMap& map, const std::string& reason);
