#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/map_checks.h"
#include "app/scene.h"
#include "app/scene_load.h"
#include "assets/bitmap8.h"
#include "assets/data_files.h"
#include "base/out_of_memory.h"
#include "programs/program_table.h"
#include "render/rle_sprite.h"
#include "tools/commands/command_line.h"
#include "tools/commands/commands.h"
#include "tools/commands/paths.h"

namespace {

// A screen the map is checked for: a program's frame, or one asked for.
struct Screen {
    const char* name;  // "demo-gdi", or "a 800 × 600 screen" for one asked for
    int32_t width;
    int32_t height;
};

// The frames the programs compose (programs/program_table.h).
std::vector<Screen> ProgramScreens() {
    std::vector<Screen> screens;
    for (const ProgramDescription& program : Programs) {
        screens.push_back({program.name, program.frameWidth, program.frameHeight});
    }
    return screens;
}

const char* const Times = " \u00d7 ";

// Transparent pixels are the skips of the sprite's runs.
int64_t TransparentPixels(const RleSprite& sprite) {
    int64_t transparent = 0;
    for (int32_t r = 0; r < sprite.height; ++r) {
        const uint8_t* next = sprite.rows[r];
        for (int32_t x = 0; x < sprite.width;) {
            const SpriteRun run = ReadSpriteRun(next);
            transparent += run.skip;
            x += run.skip + run.count;
            next = run.next;
        }
    }
    return transparent;
}

std::string SpriteLine(const char* fileName, const RleSprite& sprite, int key) {
    return std::string(fileName) + ": " + std::to_string(sprite.width) + Times +
           std::to_string(sprite.height) + " pixels, " + std::to_string(TransparentPixels(sprite)) +
           " of them transparent (colour " + std::to_string(key) + ")";
}

std::string AnimationLine(const LoadedScene& scene) {
    int64_t transparent = 0;
    for (const RleSprite* sprite : scene.frameSprites) transparent += TransparentPixels(*sprite);
    return std::string(AnimationFile) + ": " + std::to_string(AnimationFrames) + " frames of " +
           std::to_string(AnimationFrameWidth) + Times + std::to_string(AnimationFrameHeight) +
           " pixels, " + std::to_string(transparent) + " pixels transparent (colour " +
           std::to_string(AnimationKey) + ") in all";
}

std::string PaletteLine(const uint8_t* palette) {
    std::set<uint32_t> colours;
    for (int32_t i = 0; i < PaletteBytes / 3; ++i) {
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

std::string MapLine(const TileMap& map) {
    const CellRange range = TileMapCellRange(map);
    return std::string(TileMapFile) + ": " + std::to_string(map.width) + Times +
           std::to_string(map.height) + " tiles, cells " + std::to_string(range.smallest) + " to " +
           std::to_string(range.largest);
}

// The map against each screen, by the programs' own checks. One line: the
// programs' line when every screen refuses it for the same reason (a bad cell;
// a size reason names its screen, and a single screen asked for is answered as
// a program with that screen would), else the map's line with a verdict per
// screen. True when at least one screen takes it.
bool ReportMapVerdicts(const TileMap& map, const TileSet& tiles,
                       const std::vector<Screen>& screens) {
    std::vector<std::string> reasons(screens.size());
    std::vector<bool> fits(screens.size());
    bool anyFits = false;
    for (size_t i = 0; i < screens.size(); ++i) {
        fits[i] =
            CheckMapAgainstTiles(map, tiles, screens[i].width, screens[i].height, &reasons[i]);
        anyFits |= fits[i];
    }
    bool oneReason = !anyFits;
    for (const std::string& reason : reasons) oneReason &= reason == reasons[0];
    if (oneReason) {
        std::printf("%s\n", CannotLoad(TileMapFile, reasons[0]).c_str());
        return false;
    }
    std::string line = MapLine(map);
    for (size_t i = 0; i < screens.size(); ++i) {
        const MapTiles needed = LeastMapForScreen(tiles, screens[i].width, screens[i].height);
        const std::string needs = " (needs " + std::to_string(needed.width) + Times +
                                  std::to_string(needed.height) + ")";
        line += i == 0 ? ": " : "; ";
        if (fits[i]) {
            line += std::string("fits ") + screens[i].name + needs;
        } else if (map.width < needed.width || map.height < needed.height) {
            line += std::string("too small for ") + screens[i].name + needs;
        } else {
            line += std::string("refused by ") + screens[i].name + ": " + reasons[i];
        }
    }
    std::printf("%s\n", line.c_str());
    return anyFits;
}

// Prints the step's own line when it passed, else the programs' line for why.
bool Report(bool passed, const std::string& held, const std::string& failure) {
    std::printf("%s\n", passed ? held.c_str() : failure.c_str());
    return passed;
}

int64_t FileBytes(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? int64_t{status.st_size} : -1;
}

// Readers read what a file announces and ignore the rest: likely a sign that
// the file is not what its writer meant.
void WarnOfIgnoredBytes(const std::string& directory, const char* fileName, int64_t announced) {
    const int64_t size = FileBytes(DataFilePath(directory, fileName));
    if (size <= announced) return;
    std::printf("%s: warning: %lld bytes after the %lld it announces are ignored\n", fileName,
                static_cast<long long>(size - announced), static_cast<long long>(announced));
}

// The programs show a bitmap's indices through palette.bin, never through its
// own colour table, so a table that disagrees shows a picture other than the
// one its editor showed. Only entries that some shown (not key) pixel uses
// count.
void WarnOfOwnColours(const std::string& directory, const char* fileName, uint8_t key,
                      const uint8_t* palette) {
    if (palette == nullptr) return;
    Bitmap8* bitmap = LoadBitmap8(DataFilePath(directory, fileName).c_str());
    if (bitmap == nullptr) return;
    bool used[256] = {};
    const size_t pixels = static_cast<size_t>(bitmap->width) * static_cast<size_t>(bitmap->height);
    for (size_t i = 0; i < pixels; ++i) used[bitmap->pixels[i]] = true;
    used[key] = false;
    for (int32_t entry = 0; entry < 256; ++entry) {
        const uint8_t* own = bitmap->palette + 3 * entry;
        const uint8_t* shown = palette + 3 * entry;
        if (!used[entry] || std::memcmp(own, shown, 3) == 0) continue;
        std::printf("%s: warning: its colour table has entry %d as (%d, %d, %d), palette.bin as "
                    "(%d, %d, %d); the programs show its pixels through palette.bin\n",
                    fileName, entry, own[0], own[1], own[2], shown[0], shown[1], shown[2]);
        break;
    }
    ReleaseBitmap8(bitmap);
}

int CheckScene(const std::string& directory, const std::vector<Screen>& screens) {
    LoadedScene scene;
    std::string failure;
    bool passed = true;
    // For the bitmaps' warnings, which come before palette.bin's own line.
    uint8_t* palette = LoadPalette(DataFilePath(directory, PaletteFile).c_str());

    bool step = LoadSweepingSprites(scene, directory, &failure);
    passed &= Report(
        step, step ? SpriteLine(SweepingSpriteFile, *scene.plainSprite, SweepingSpriteKey) : "",
        failure);
    if (step) WarnOfOwnColours(directory, SweepingSpriteFile, SweepingSpriteKey, palette);

    step = LoadCornerSprite(scene, directory, &failure);
    passed &=
        Report(step, step ? SpriteLine(CornerSpriteFile, *scene.cornerSprite, CornerSpriteKey) : "",
               failure);
    if (step) WarnOfOwnColours(directory, CornerSpriteFile, CornerSpriteKey, palette);

    step = LoadAnimation(scene, directory, &failure);
    passed &= Report(step, step ? AnimationLine(scene) : "", failure);
    if (step) {
        WarnOfIgnoredBytes(directory, AnimationFile,
                           int64_t{AnimationFrames} * AnimationFrameBytes);
    }

    ReleasePalette(palette);
    step = LoadScenePalette(scene, directory, &failure);
    passed &= Report(step, step ? PaletteLine(scene.palette) : "", failure);
    if (step) WarnOfIgnoredBytes(directory, PaletteFile, PaletteBytes);

    // The scroller's ring grows with the screen: the largest screen asked for
    // is the one whose limit counts.
    int32_t ringWidth = 0;
    int32_t ringHeight = 0;
    for (const Screen& screen : screens) {
        ringWidth = std::max(ringWidth, screen.width);
        ringHeight = std::max(ringHeight, screen.height);
    }
    step = LoadTiles(scene, directory, ringWidth, ringHeight, &failure);
    passed &= Report(step, step ? TileSetLine(*scene.tileSet) : "", failure);
    if (step) WarnOfIgnoredBytes(directory, TileSetFile, TileSetFileBytes(*scene.tileSet));

    // The map is read as the programs' load step reads it; the checks that
    // need the screen follow, once for each screen.
    std::string reason;
    {
        const OutOfMemoryTask task("loading \"map.bin\"");
        scene.tileMap = LoadTileMap(DataFilePath(directory, TileMapFile).c_str(), &reason);
    }
    if (scene.tileMap == nullptr) {
        passed &= Report(false, "", CannotLoad(TileMapFile, reason));
    } else if (scene.tileSet == nullptr) {
        std::printf("%s (not checked against tile.bin, which was rejected)\n",
                    MapLine(*scene.tileMap).c_str());
    } else {
        passed &= ReportMapVerdicts(*scene.tileMap, *scene.tileSet, screens);
    }
    if (scene.tileMap != nullptr)
        WarnOfIgnoredBytes(directory, TileMapFile, TileMapFileBytes(*scene.tileMap));
    return passed ? 0 : 1;
}

}  // namespace

int CheckCommand(int argc, char** argv) {
    const char* directory = nullptr;
    std::vector<Screen> screens = ProgramScreens();
    std::string sizeName;
    std::string problem;
    for (int i = 0; i < argc && problem.empty(); ++i) {
        const std::string argument = argv[i];
        if (argument == "--size") {
            if (i + 1 >= argc) {
                problem = "--size needs a value";
                break;
            }
            Screen asked{nullptr, 0, 0};
            problem = ParseScreenSize(argv[++i], &asked.width, &asked.height);
            sizeName = "a " + std::to_string(asked.width) + Times + std::to_string(asked.height) +
                       " screen";
            screens.assign(1, asked);
        } else if (argument.size() > 1 && argument[0] == '-') {
            problem = "unknown option " + argument;
        } else if (directory == nullptr) {
            directory = argv[i];
        } else {
            problem = "check takes one DIR";
        }
    }
    if (problem.empty() && directory == nullptr) problem = "check needs DIR";
    if (!problem.empty()) {
        std::fprintf(stderr, "demo-assets: %s\n%s\n", problem.c_str(), CheckUsage());
        return 2;
    }
    if (!sizeName.empty()) screens[0].name = sizeName.c_str();

    std::string reason;
    if (!CanEnterDirectory(directory, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    const int status = CheckScene(directory, screens);
    std::fflush(stdout);
    return status;
}
