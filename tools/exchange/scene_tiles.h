#pragma once
// A Tiled map's tile sets as one tile.bin, and its cells as map.bin's tile
// indices.
//
// Every tile set goes into tile.bin, in the order of its firstgid: each tile
// at its set's base (the tiles of the sets before it) plus its place in the
// set. A sheet's tiles are Tiled's: rows of whole tiles with the margin
// around and the spacing between them, columns = (width - 2 * margin +
// spacing) / (tile width + spacing), rows alike, as many as its tilecount
// says (else all); pixels left over at the right or the bottom are warned
// about. A collection's tiles are its single images by rising id, each of
// the tile size. All sets have one tile size, the map's, with sides that are
// powers of two.
//
// A cell's gid names a tile of the set with the largest firstgid not above
// it; a flipped cell gets its tile baked after all the sets' tiles, once per
// tile and flip, in the order cells first use them.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/exchange/scene_images.h"
#include "tools/exchange/tiled_map.h"

// The importer's own bound on tile.bin, below the programs' 2^31: a few
// baked flips of large tiles could otherwise ask for gigabytes.
constexpr int64_t ImportMaxTileBytes = int64_t{256} << 20;

// A signed 16-bit count in tile.bin, and so every cell's index below it.
constexpr int64_t LargestTileCount = 32767;

struct TileSetPictures {
    TiledTileSet set;
    Picture sheet;                // a sheet's picture
    std::vector<Picture> images;  // a collection's, one per set.images entry
    int32_t columns = 0;          // a sheet's whole tiles across
    int32_t count = 0;            // tiles the set gives tile.bin
    int64_t base = 0;             // the index in tile.bin of its first tile
};

struct TileSources {
    std::vector<TileSetPictures> sets;  // by rising firstgid
    int64_t count = 0;                  // every set's tiles, before the baked flips
};

// Reads the map's tile sets' pictures and lays them out. warnings receive a
// line per sheet with pixels left over. Refused, with the reason naming the
// file: tile sets of two sizes (naming both), tile sides that are not powers
// of two or not the map's, a sheet without one whole tile, a tilecount beyond
// the sheet, a collection's picture of another size, more tiles than
// tile.bin holds.
bool ReadTileSources(const TiledMap& map, const std::string& mapPath, TileSources* sources,
                     std::vector<std::string>* warnings, std::string* reason);

// The picture of the set with the lowest firstgid (its sheet, or its first
// image), whose own palette is the scene's when no palette file is given.
const Picture& FirstTilePicture(const TileSources& sources, std::string* path);

// tile.bin and map.bin. The map's gids are let go once they are tile
// indices: the largest maps hold gigabytes of them. Refused, naming the map
// and the cell: an empty cell, a gid that no set has, the hexagonal bit, a
// rotated cell of tiles that are not square, one flipped tile more than
// tile.bin holds; and a tile.bin above ImportMaxTileBytes. inUse receives
// PaletteEntries flags, set for each entry that a pixel of tile.bin uses.
bool BuildTileFiles(TiledMap* map, const std::string& mapPath, const TileSources& sources,
                    const ScenePalette& palette, std::vector<uint8_t>* tileBin,
                    std::vector<uint8_t>* mapBin, std::vector<bool>* inUse,
                    std::string* reason);
