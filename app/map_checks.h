#pragma once
// What the load checks of the map, the tile set and the screen together.

#include <cstdint>
#include <string>

#include "assets/data_files.h"

// Every cell names a tile of the set, and the map is at least two tiles wider
// and two tiles higher than the screen. False with the reason when the map
// fails one.
bool CheckMapAgainstTiles(const TileMap& map, const TileSet& tiles, int32_t screenWidth,
                          int32_t screenHeight, std::string* reason);

// The smallest map, in tiles each way, that CheckMapAgainstTiles lets through
// for this tile set on a screen of screenWidth x screenHeight.
struct MapTiles {
    int64_t width;
    int64_t height;
};
MapTiles LeastMapForScreen(const TileSet& tiles, int32_t screenWidth, int32_t screenHeight);
