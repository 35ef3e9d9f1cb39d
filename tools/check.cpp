/*
 * Loads the demo's data files one after another from a given directory and prints a line for each,
 * telling what it holds or why it was rejected. CheckCommand switches to the directory and back,
 * and CheckScene runs the loaders on one shared DemoState. A rejected file does not stop the later
 * steps, so a single run reports on all of them. The status is 0 if everything passed, 1 if
 * something failed and 2 for a wrong argument count.
 */
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "app/frame_driver.h"
#include "app/scene_load.h"
#include "assets/data_files.h"
#include "render/rle_sprite.h"
#include "tools/commands.h"
#include "tools/working_directory.h"

namespace {

// The larger of the two programs' screens: a map that suits it suits both.
constexpr int32_t CheckScreenWidth = 640;
constexpr int32_t CheckScreenHeight = 480;

const char* const Times = " \u00d7 ";

// Transparent pixels are the skips of the sprite's runs (run format in
// render/rle_sprite.cpp: int16 skip, int16 count, count literal bytes).
int64_t TransparentPixels(const RleSprite& sprite) {
    int64_t transparent = 0;
    for (int32_t r = 0; r < sprite.height; ++r) {
        const uint8_t* run = sprite.rows[r];
        // Only x ends the loop, so a row's runs must add up to the full width, including any
        // transparent pixels at its end. With width 10, runs of skip 3, count 4 and skip 2, count
        // 1 add 5 transparent pixels.
        for (int32_t x = 0; x < sprite.width;) {
            int16_t skip;
            int16_t count;
            // An odd number of literal bytes leaves the next run at an odd address, so the two
            // numbers are copied out instead of being read through an int16 pointer.
            std::memcpy(&skip, run, sizeof skip);
            std::memcpy(&count, run + sizeof skip, sizeof count);
            transparent += skip;
            x += skip + count;
            run += sizeof skip + sizeof count + static_cast<size_t>(count);
        }
    }
    return transparent;
}

std::string SpriteLine(const char* fileName, const RleSprite& sprite, int key) {
    return std::string(fileName) + ": " + std::to_string(sprite.width) + Times +
           std::to_string(sprite.height) + " pixels, " + std::to_string(TransparentPixels(sprite)) +
           " of them transparent (colour " + std::to_string(key) + ")";
}

std::string AnimationLine(const DemoState& scene) {
    int64_t transparent = 0;
    // Dereferences every frame, so this may be called only after LoadAnimation has succeeded.
    for (const RleSprite* sprite : scene.frameSprites) transparent += TransparentPixels(*sprite);
    return std::string(AnimationFile) + ": " + std::to_string(AnimationFrames) + " frames of " +
           std::to_string(AnimationFrameWidth) + Times + std::to_string(AnimationFrameHeight) +
           " pixels, " + std::to_string(transparent) + " pixels transparent (colour " +
           std::to_string(AnimationKey) + ") in all";
}

std::string PaletteLine(const uint8_t* palette) {
    std::set<uint32_t> colours;
    for (int32_t i = 0; i < PaletteBytes / 3; ++i) {
        // Packs each entry into one number, so equal colours collapse in the set: 255, 128, 0
        // becomes 0xFF8000.
        colours.insert(uint32_t{palette[3 * i]} << 16 | uint32_t{palette[3 * i + 1]} << 8 |
                       palette[3 * i + 2]);
    }
    return std::string(PaletteFile) + ": " + std::to_string(PaletteBytes / 3) + " colours, " +
           std::to_string(colours.size()) + " of them distinct";
}

std::string TileSetLine(const TileSet& tiles) {
    return std::string(TileSetFile) + ": " + std::to_string(tiles.count) +
           (tiles.count == 1 ? " tile of " : " tiles of ") +
           std::to_string(int64_t{1} << tiles.widthShift) + Times +
           std::to_string(int64_t{1} << tiles.heightShift) + " pixels";
}

std::string MapLine(const TileMap& map, bool checkedAgainstTiles) {
    const CellRange range = TileMapCellRange(map);
    std::string line = std::string(TileMapFile) + ": " + std::to_string(map.width) + Times +
                       std::to_string(map.height) + " tiles, cells " +
                       std::to_string(range.smallest) + " to " + std::to_string(range.largest);
    if (!checkedAgainstTiles) line += " (not checked against tile.bin, which was rejected)";
    return line;
}

// Prints the step's own line when it passed, else the programs' line for why.
bool Report(bool passed, const std::string& held, const std::string& failure) {
    std::printf("%s\n", passed ? held.c_str() : failure.c_str());
    return passed;
}

int CheckScene() {
    DemoState scene{};
    std::string failure;
    bool passed = true;

    bool step = LoadSweepingSprites(scene, &failure);
    // Arguments are evaluated before Report runs, so the conditional is needed to keep SpriteLine
    // from dereferencing a sprite that was not loaded. The steps below do the same.
    passed &= Report(
        step, step ? SpriteLine(SweepingSpriteFile, *scene.plainSprite, SweepingSpriteKey) : "",
        failure);

    step = LoadCornerSprite(scene, &failure);
    passed &=
        Report(step, step ? SpriteLine(CornerSpriteFile, *scene.cornerSprite, CornerSpriteKey) : "",
               failure);

    step = LoadAnimation(scene, &failure);
    passed &= Report(step, step ? AnimationLine(scene) : "", failure);

    uint8_t* palette = LoadScenePalette(&failure);
    passed &= Report(palette != nullptr, palette != nullptr ? PaletteLine(palette) : "", failure);
    // The palette is held outside the scene, so ReleaseScene does not cover it.
    ReleasePalette(palette);

    // Must come before the map, whose line says whether there was a tile set to check its cells
    // against.
    step = LoadTiles(scene, CheckScreenWidth, CheckScreenHeight, &failure);
    passed &= Report(step, step ? TileSetLine(*scene.tileSet) : "", failure);

    step = LoadMap(scene, CheckScreenWidth, CheckScreenHeight, &failure);
    passed &= Report(step, step ? MapLine(*scene.tileMap, scene.tileSet != nullptr) : "", failure);

    // Reached after failed steps too, since none of them returns early.
    ReleaseScene(scene);
    return passed ? 0 : 1;
}

}  // namespace

int CheckCommand(int argc, char** argv) {
    // The arguments start after the command's name, so argv[0] is the directory.
    if (argc != 1) {
        std::fprintf(stderr, "%s\n", CheckUsage);
        return 2;
    }
    std::string previous;
    std::string reason;
    if (!EnterDirectory(argv[0], &previous, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    const int status = CheckScene();
    std::fflush(stdout);
    // The working directory belongs to the whole process, so it is restored before returning to
    // the caller.
    LeaveDirectory(previous);
    return status;
}
