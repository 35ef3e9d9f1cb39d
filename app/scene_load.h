#pragma once
// The load, file by file. The frame driver runs these steps in order and stops
// at the first failure; demo-assets check runs each of them on its own, so both
// accept and reject the same files with the same words.
//
// Every step builds into the DemoState it is given. On failure it returns false
// (or null) and sets *failure to the one line that says why, for example
// `cannot load "map.bin": file ends after 1204 of 38404 bytes`; whatever it
// built before failing stays in the state for ReleaseScene. Running out of
// memory is no failure of a step: it ends the program with the line of
// base/out_of_memory.h, naming the file being loaded.

#include <cstdint>
#include <string>

#include "app/frame_driver.h"
#include "assets/data_set_files.h"

// "veltor.bmp": plainSprite and mirroredSprite; the bitmap is released.
bool LoadSweepingSprites(DemoState& scene, std::string* failure);

// "korea.bmp": cornerSprite; the bitmap is released.
bool LoadCornerSprite(DemoState& scene, std::string* failure);

// "rimbo.bin": rawFrames and the ten frameSprites.
bool LoadAnimation(DemoState& scene, std::string* failure);

// "palette.bin": the 768-byte block, which the caller hands on and releases
// with ReleasePalette; null on failure.
uint8_t* LoadScenePalette(std::string* failure);

// "tile.bin": tileSet, then the scroller's ring for a screen of screenWidth x
// screenHeight, which must stay within TileScroller::MaxRingBytes:
// `cannot build the scroller: tiles of 1 × 1048576 pixels need a ring of
// 1.3 GB, above the limit of 256 MB`. The tile set stays in the state then.
bool LoadTiles(DemoState& scene, int32_t screenWidth, int32_t screenHeight,
               std::string* failure);

// "map.bin": tileMap, then CheckMapAgainstTiles against scene.tileSet for a
// screen of screenWidth x screenHeight. The frame driver always has the tile
// set here; demo-assets check may not (tile.bin was rejected), and then the
// map is loaded without the checks that need the tiles.
bool LoadMap(DemoState& scene, int32_t screenWidth, int32_t screenHeight, std::string* failure);

// "cannot load \"<fileName>\": <reason>", the form every load failure takes.
std::string CannotLoad(const char* fileName, const std::string& reason);

// Releases every asset of scene that exists, in the stop step's order
// (scroller, the three sprites, each raw frame followed by its sprite, the map,
// the tile set), and sets each field to null. Leaves running alone.
void ReleaseScene(DemoState& scene);
