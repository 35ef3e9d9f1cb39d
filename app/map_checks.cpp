#include "app/map_checks.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace {

// Tile shifts above this make one tile's width or height, or the map's size in
// pixels, leave int32.
constexpr int32_t LargestTileShift = 30;

constexpr int64_t OffsetLimit = int64_t{1} << 31;

std::string Size(int64_t width, int64_t height) {
    return std::to_string(width) + " \u00d7 " + std::to_string(height);
}

std::string Tiles(int32_t count) {
    return std::to_string(count) + (count == 1 ? " tile" : " tiles");
}

bool Reject(std::string* reason, std::string text) {
    if (reason != nullptr) *reason = std::move(text);
    return false;
}

// Finds the first cell, row by row, outside [0, count); the range test has
// already said there is one.
bool RejectFirstBadCell(const TileMap& map, int16_t count, std::string* reason) {
    for (int32_t r = 0; r < map.height; ++r) {
        for (int32_t c = 0; c < map.width; ++c) {
            const int16_t tile = map.rows[r][c];
            if (tile < 0 || tile >= count) {
                return Reject(reason, "map cell (" + std::to_string(c) + ", " + std::to_string(r) +
                                          ") names tile " + std::to_string(tile) +
                                          "; tile.bin has " + Tiles(count));
            }
        }
    }
    return true;
}

}  // namespace

MapTiles LeastMapForScreen(const TileSet& tiles, int32_t screenWidth, int32_t screenHeight) {
    // Wider tiles than this cover any screen in one, as do larger ones.
    const int64_t tileWidth = int64_t{1} << std::min<int32_t>(tiles.widthShift, LargestTileShift);
    const int64_t tileHeight = int64_t{1}
                               << std::min<int32_t>(tiles.heightShift, LargestTileShift);
    // The view keeps one tile of margin inside the map on every side, so the
    // map needs the tiles the screen touches plus two each way.
    return MapTiles{(screenWidth + tileWidth - 1) / tileWidth + 2,
                    (screenHeight + tileHeight - 1) / tileHeight + 2};
}

bool CheckMapAgainstTiles(const TileMap& map, const TileSet& tiles, int32_t screenWidth,
                          int32_t screenHeight, std::string* reason) {
    if (map.width > 0 && map.height > 0) {
        const CellRange range = TileMapCellRange(map);
        if ((range.smallest < 0 || range.largest >= tiles.count) &&
            !RejectFirstBadCell(map, tiles.count, reason)) {
            return false;
        }
    }

    if (tiles.widthShift > LargestTileShift || tiles.heightShift > LargestTileShift) {
        return Reject(reason, "tile.bin's tiles are 2^" + std::to_string(tiles.widthShift) +
                                  " \u00d7 2^" + std::to_string(tiles.heightShift) +
                                  " pixels, too large for the map's pixel coordinates");
    }
    const int64_t tileWidth = int64_t{1} << tiles.widthShift;
    const int64_t tileHeight = int64_t{1} << tiles.heightShift;

    const MapTiles needed = LeastMapForScreen(tiles, screenWidth, screenHeight);
    if (map.width < needed.width || map.height < needed.height) {
        return Reject(reason, "map is " + Size(map.width, map.height) + " tiles; a " +
                                  Size(screenWidth, screenHeight) + " screen needs at least " +
                                  Size(needed.width, needed.height));
    }

    // The scroller addresses map pixels as x + y * stride in 32 bits, its
    // stride being the screen's columns plus one, in pixels (the least map's
    // width is the screen's columns plus two).
    const int64_t pixelWidth = map.width * tileWidth;
    const int64_t pixelHeight = map.height * tileHeight;
    const int64_t stride = (needed.width - 1) * tileWidth;
    if (pixelWidth >= OffsetLimit || pixelHeight >= OffsetLimit || stride >= OffsetLimit ||
        pixelHeight * stride + pixelWidth >= OffsetLimit) {
        return Reject(reason, "map is " + Size(map.width, map.height) + " tiles of " +
                                  Size(tileWidth, tileHeight) + " pixels, too large for 32-bit " +
                                  "pixel offsets on a " + Size(screenWidth, screenHeight) +
                                  " screen");
    }
    return true;
}
