#include "app/scene.h"

#include <filesystem>

#include "app/scene_load.h"
#include "base/out_of_memory.h"

LoadedScene::~LoadedScene() {
    delete scroller;
    ReleaseSprite(plainSprite);
    ReleaseSprite(mirroredSprite);
    ReleaseSprite(cornerSprite);
    for (int32_t i = 0; i < AnimationFrames; ++i) {
        if (rawFrames != nullptr && rawFrames->frames[i] != nullptr) {
            ReleaseAnimationFrame(rawFrames->frames[i]);
            rawFrames->frames[i] = nullptr;
        }
        ReleaseSprite(frameSprites[i]);
    }
    // Every frame is gone by now; this releases the record itself.
    if (rawFrames != nullptr) ReleaseAnimationStrip(rawFrames);
    if (tileMap != nullptr) ReleaseTileMap(tileMap);
    if (tileSet != nullptr) ReleaseTileSet(tileSet);
    if (palette != nullptr) ReleasePalette(palette);
}

std::string DataFilePath(const std::string& directory, const char* fileName) {
    if (directory.empty()) return fileName;
    return (std::filesystem::path(directory) / fileName).string();
}

std::unique_ptr<LoadedScene> LoadScene(const std::string& directory, int32_t screenWidth,
                                       int32_t screenHeight, std::string* failure) {
    std::unique_ptr<LoadedScene> scene(new LoadedScene);
    LoadedScene& s = *scene;
    if (!LoadSweepingSprites(s, directory, failure) || !LoadCornerSprite(s, directory, failure) ||
        !LoadAnimation(s, directory, failure) || !LoadScenePalette(s, directory, failure) ||
        !LoadTiles(s, directory, screenWidth, screenHeight, failure) ||
        // The map's checks make every size below fit in 32 bits.
        !LoadMap(s, directory, screenWidth, screenHeight, failure)) {
        return nullptr;
    }
    s.mapPixelWidth = s.tileMap->width << s.tileSet->widthShift;
    s.mapPixelHeight = s.tileMap->height << s.tileSet->heightShift;

    // LoadTiles has held the ring to its limit and the map's checks the rest of
    // Create's arguments, so only the heap can refuse the scroller now.
    const OutOfMemoryTask task("building the scroller");
    s.scroller = TileScroller::Create(screenWidth, screenHeight, s.tileMap->rows,
                                      s.tileSet->pixels, s.tileSet->widthShift,
                                      s.tileSet->heightShift);
    if (s.scroller == nullptr) {
        StopOutOfMemory(task.task, TileScroller::RingBytes(screenWidth, screenHeight,
                                                           s.tileSet->widthShift,
                                                           s.tileSet->heightShift));
    }
    return scene;
}
