#pragma once
// Builds the six files the programs read from a Tiled map and the pictures
// beside it, entirely in memory: nothing is written unless all six are made
// and pass the programs' own readers and checks.
//
// Choices, each the simplest that keeps a user's work:
// - Layers: the first visible tile layer, groups' included, is the map
//   (tools/exchange/tiled_map_rules.h); every other layer is ignored, and
//   named in a warning, as is what Tiled would show that the demo cannot
//   (opacity, offset, tint, a tile set's transparent colour).
// - Tile sets: all of them, of one tile size, merged into tile.bin in gid
//   order, sheets and collections of single images alike
//   (tools/exchange/scene_tiles.h); a sheet's pixels beyond its whole tiles
//   are warned about.
// - Flips: a cell that Tiled flips or rotates gets its tile baked, flipped,
//   into the tile set as an extra tile after the sets' (one per distinct
//   tile and flip, in the order cells first use them); the demo cannot flip.
//   Rotations (the diagonal flip) need square tiles.
// - Palette: the .gpl when given, else the tile sheet's own palette (an
//   indexed PNG's PLTE, a BMP's colour table, a grey PNG's grey levels).
//   With several tile sets, the sheet of the lowest firstgid (or the first
//   image of a collection). Entries it lacks are black, but a key entry
//   among them takes a colour that no entry has.
// - Tile count: each sheet's tilecount when it has one, else every whole tile
//   the sheet holds; a collection's images.
// - Keys: transparent pixels become the programs' key colours
//   (SweepingSpriteKey, CornerSpriteKey, AnimationKey); an opaque pixel never
//   does. A colour the palette has only at a picture's key is given a free
//   entry (tools/exchange/scene_images.h); a BMP's pixels of the key index
//   whose table has the key's colour are the key, as the programs read them.
// - Map size: refused, naming the map, when neither program can run it;
//   imported with a warning when only one can.
// Refused, with the reason, naming the file and the place: see the readers
// (tools/exchange/tmx_reader.h, tools/exchange/scene_images.h), the tiles
// (tools/exchange/scene_tiles.h) and ImportScene's body.

#include <cstdint>
#include <string>
#include <vector>

#include "assets/data_set_files.h"

struct ImportSources {
    std::string map;      // .tmx, or .tmj / .json
    std::string sweepingSprite;  // the pictures
    std::string cornerSprite;
    std::string animation;       // ten 51 x 62 frames side by side
    std::string palette;  // a .gpl, or empty for the tile sheet's palette
};

struct ImportedScene {
    std::vector<uint8_t> files[DataSetFileCount];  // indexed by DataSetFile
};

// warnings receives one line per thing left out (each ignored layer, each
// dropped property, each sheet's spare pixels) and per program the map is
// too small for while the other runs it.
bool ImportScene(const ImportSources& sources, ImportedScene* scene,
                 std::vector<std::string>* warnings, std::string* reason);

// The Tiled map at path, read as its ending (or, failing that, its first
// character) says; external tile sets are read from the disk.
struct TiledMap;
bool ReadTiledMapFile(const std::string& path, TiledMap* map, std::string* reason);
