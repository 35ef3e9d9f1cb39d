#pragma once
// The scene's data set, loaded from a named directory into one record that
// owns everything the frame driver draws with.

#include <cstdint>
#include <memory>
#include <string>

#include "assets/data_files.h"
#include "render/rle_sprite.h"
#include "scroll/tile_scroller.h"

// Whatever a load built; the destructor releases every part that exists, the
// scroller first since it borrows the map and the tile pixels.
struct LoadedScene {
    LoadedScene() = default;
    ~LoadedScene();
    LoadedScene(const LoadedScene&) = delete;
    LoadedScene& operator=(const LoadedScene&) = delete;

    RleSprite* plainSprite = nullptr;
    RleSprite* mirroredSprite = nullptr;
    RleSprite* cornerSprite = nullptr;
    AnimationStrip* rawFrames = nullptr;
    RleSprite* frameSprites[AnimationFrames] = {};
    uint8_t* palette = nullptr;  // PaletteBytes
    TileSet* tileSet = nullptr;
    TileMap* tileMap = nullptr;
    TileScroller* scroller = nullptr;
    int32_t mapPixelWidth = 0;
    int32_t mapPixelHeight = 0;
};

// fileName within directory; fileName itself when directory is empty (the
// current directory).
std::string DataFilePath(const std::string& directory, const char* fileName);

// The six files of directory for a screen of screenWidth x screenHeight, in
// the order the frame driver has always read them, with the map's checks and
// the scroller. Null on the first failure, with *failure the one line that
// says why (app/scene_load.h), and nothing kept. Running out of memory ends
// the program (base/out_of_memory.h).
std::unique_ptr<LoadedScene> LoadScene(const std::string& directory, int32_t screenWidth,
                                       int32_t screenHeight, std::string* failure);
