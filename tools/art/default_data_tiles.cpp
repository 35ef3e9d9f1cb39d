/*
 * Gathers the terrain, vegetation and building tiles in one pixel buffer and records how many
 * there are.
 */
#include "tools/art/default_data_parts.h"

namespace default_data {

int16_t AddTile(TileSetData& set, const Tile& tile) {
    // Taken before the insert, so the first tile gets index 0.
    int16_t index = static_cast<int16_t>(set.pixels.size() / TileBytes);
    set.pixels.insert(set.pixels.end(), tile.begin(), tile.end());
    return index;
}

TileSetData MakeTiles() {
    TileSetData set;
    AddTerrainTiles(set);
    AddVegetationTiles(set);
    AddBuildingTiles(set);
    set.catalog.count = static_cast<int16_t>(set.pixels.size() / TileBytes);
    return set;
}

}  // namespace default_data
