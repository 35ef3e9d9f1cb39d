#pragma once
// The load, file by file. LoadScene (app/scene.h) runs these steps in order
// and stops at the first failure; demo-assets check runs each of them on its
// own, so both accept and reject the same files with the same words.
//
// Every step reads its file from directory (app/scene.h's DataFilePath) and
// builds into the LoadedScene it is given. On failure it returns false and
// sets *failure to the one line that says why, for example
// `cannot load "map.bin": file ends after 1204 of 38404 bytes`, naming the
// file as the data set names it; whatever it built before failing stays in
// the record, whose destructor releases it. Running out of memory is no
// failure of a step: it ends the program with the line of
// base/out_of_memory.h, naming the file being loaded.

#include <cstdint>
#include <string>

#include "app/scene.h"
#include "assets/data_set_files.h"

// "veltor.bmp": plainSprite and mirroredSprite; the bitmap is released.
bool LoadSweepingSprites(LoadedScene& scene, const std::string& directory, std::string* failure);

// "korea.bmp": cornerSprite; the bitmap is released.
bool LoadCornerSprite(LoadedScene& scene, const std::string& directory, std::string* failure);

// "rimbo.bin": rawFrames and the ten frameSprites.
bool LoadAnimation(LoadedScene& scene, const std::string& directory, std::string* failure);

// "palette.bin": palette, the 768-byte block.
bool LoadScenePalette(LoadedScene& scene, const std::string& directory, std::string* failure);

// "tile.bin": tileSet, then the scroller's ring for a screen of screenWidth x
// screenHeight, which must stay within TileScroller::MaxRingBytes:
// `cannot build the scroller: tiles of 1 × 1048576 pixels need a ring of
// 1.3 GB, above the limit of 256 MB` (in bytes where both sizes would round
// alike). The tile set stays in the state then.
bool LoadTiles(LoadedScene& scene, const std::string& directory, int32_t screenWidth,
               int32_t screenHeight, std::string* failure);

// "map.bin": tileMap, then CheckMapAgainstTiles against scene.tileSet for a
// screen of screenWidth x screenHeight. LoadScene always has the tile set
// here; demo-assets check may not (tile.bin was rejected), and then the map is
// loaded without the checks that need the tiles.
bool LoadMap(LoadedScene& scene, const std::string& directory, int32_t screenWidth,
             int32_t screenHeight, std::string* failure);

// "cannot load \"<fileName>\": <reason>", the form every load failure takes.
std::string CannotLoad(const char* fileName, const std::string& reason);
