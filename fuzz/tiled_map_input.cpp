/*
 * Turns a fuzz input into a map text and a tile set text, offers the second to the map reader as
 * an external file, and checks what the reader hands back. A target splits the input first, builds
 * the callback from that split, runs the reader with it and passes the outcome to CheckTiledMap.
 */
#include "fuzz/tiled_map_input.h"

#include <cstring>

#include "fuzz/fuzz_input.h"

TiledMapInput SplitTiledMapInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const void* separator = std::memchr(data, 0, size);
    // Without a NUL the whole input is the map text and the tile set text is empty.
    if (separator == nullptr) return {std::string(text, size), std::string()};
    const size_t split = static_cast<size_t>(static_cast<const uint8_t*>(separator) - data);
    // The first NUL belongs to neither part, and later ones stay in the tile set text. A NUL at
    // offset 2 of 10 bytes gives parts of 2 and 7 bytes.
    return {std::string(text, split), std::string(text + split + 1, size - split - 1)};
}

ReadTileSetFile TileSetFromInput(const TiledMapInput& input) {
    // The callback holds a reference to the input, so the TiledMapInput must outlive it.
    return [&input](const std::string& path, std::string* text, std::string* reason) {
        if (path != "tiles.tsx" && path != "tiles.tsj") {
            *reason = path + ": no such file";
            return false;
        }
        *text = input.tileSet;
        return true;
    };
}

void CheckTiledMap(bool read, const TiledMap& map, const std::string& reason) {
    if (!read) {
        FuzzCheck(!reason.empty() && reason.find(": ") != std::string::npos,
                  "a refusal that names no file");
        return;
    }
    FuzzCheck(map.width >= 1 && map.width <= TiledMaxMapSide && map.height >= 1 &&
                  map.height <= TiledMaxMapSide,
              "map size outside the limits");
    FuzzCheck(map.cells.size() == static_cast<size_t>(map.width) * static_cast<size_t>(map.height),
              "cells differ from the map's size");
    FuzzCheck(map.tileWidth >= 1 && map.tileWidth <= TiledMaxTileSide && map.tileHeight >= 1 &&
                  map.tileHeight <= TiledMaxTileSide,
              "map tile size outside the limits");
    for (const TiledTileSet& set : map.tileSets) {
        FuzzCheck(set.firstGid >= 1 && set.firstGid <= GidTileBits, "firstgid");
        FuzzCheck(set.tileWidth >= 1 && set.tileWidth <= TiledMaxTileSide && set.tileHeight >= 1 &&
                      set.tileHeight <= TiledMaxTileSide,
                  "tile size outside the limits");
        FuzzCheck(set.margin >= 0 && set.spacing >= 0 && set.tileCount >= -1, "sheet geometry");
        FuzzCheck(set.image.empty() != set.images.empty() && !set.where.empty(),
                  "a tile set without its image, or with a sheet and single images");
        for (size_t i = 1; i < set.images.size(); ++i) {
            // Strict order also rules out duplicates: ids 0, 6 pass, while 6, 0 and 6, 6 do not.
            FuzzCheck(set.images[i - 1].id < set.images[i].id, "collection ids out of order");
        }
        // A collection counts its images, not its id range: ids 0 and 6 make a count of 2.
        FuzzCheck(set.images.empty() || set.tileCount == static_cast<int32_t>(set.images.size()),
                  "a collection's count");
    }
}
