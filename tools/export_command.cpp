// demo-assets export: a data set as Tiled and image editors read it (the
// files are listed in tools/scene_export.h).

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/map_checks.h"
#include "app/scene.h"
#include "app/scene_load.h"
#include "assets/bitmap8.h"
#include "assets/data_files.h"
#include "assets/atomic_file.h"
#include "tools/commands.h"
#include "tools/scene_export.h"
#include "tools/scene_files.h"
#include "tools/paths.h"

namespace {

// Nothing is displayed during an export. The two sizes are only passed to CheckMapAgainstTiles,
// which needs a screen size to judge the map by.
constexpr int32_t CheckScreenWidth = 640;
constexpr int32_t CheckScreenHeight = 480;

// Owns the six records of one data set for as long as ExportScene needs them. The pointers start
// null because LoadData stops at the first file that fails, and the destructor then passes the
// later ones on as null. A copy would release the same records twice, so pass it by pointer, as
// LoadData takes it.
struct LoadedData {
    Bitmap8* veltor = nullptr;
    Bitmap8* korea = nullptr;
    AnimationStrip* rimbo = nullptr;
    uint8_t* palette = nullptr;
    TileSet* tiles = nullptr;
    TileMap* map = nullptr;

    ~LoadedData() {
        ReleaseBitmap8(veltor);
        ReleaseBitmap8(korea);
        ReleaseAnimationStrip(rimbo);
        ReleasePalette(palette);
        ReleaseTileSet(tiles);
        ReleaseTileMap(map);
    }
};

// The programs' readers and map checks on the files of directory, with their
// reasons as the programs give them.
bool LoadData(const std::string& directory, LoadedData* data, std::string* reason) {
    std::string why;
    // The load call is an argument of this lambda, so it has already run and filled why when the
    // body reads it. *reason is written only on failure.
    const auto loaded = [&](const void* record, const char* file) {
        if (record == nullptr) *reason = CannotLoad(file, why);
        return record != nullptr;
    };
    const auto path = [&](const char* file) { return DataFilePath(directory, file); };
    // The || chain stops at the first null record, so the reason names the first file that failed
    // and the files after it are not tried.
    if (!loaded(data->veltor = LoadBitmap8(path(SweepingSpriteFile).c_str(), &why),
                SweepingSpriteFile) ||
        !loaded(data->korea = LoadBitmap8(path(CornerSpriteFile).c_str(), &why),
                CornerSpriteFile) ||
        !loaded(data->rimbo = LoadAnimationStrip(path(AnimationFile).c_str(), &why),
                AnimationFile) ||
        !loaded(data->palette = LoadPalette(path(PaletteFile).c_str(), &why), PaletteFile) ||
        !loaded(data->tiles = LoadTileSet(path(TileSetFile).c_str(), &why), TileSetFile) ||
        !loaded(data->map = LoadTileMap(path(TileMapFile).c_str(), &why), TileMapFile)) {
        return false;
    }
    // Runs last because it needs both the map and the tiles. A mismatch is reported against the
    // map file.
    if (!CheckMapAgainstTiles(*data->map, *data->tiles, CheckScreenWidth, CheckScreenHeight,
                              &why)) {
        *reason = CannotLoad(TileMapFile, why);
        return false;
    }
    return true;
}

}  // namespace

// argv[0] is the data directory and argv[1] the output directory. Returns 2 for wrong usage, 1 for
// a failure with its reason on standard error, and 0 when the files are written.
int ExportCommand(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "%s\n", ExportUsage);
        return 2;
    }
    const std::string outDirectory = AbsolutePath(argv[1]);
    std::string reason;
    if (!CanEnterDirectory(argv[0], &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    std::vector<ExportedFile> outputs;
    bool made;
    {
        // The inner block releases the loaded records before any output is written. made is
        // declared outside it because the result is tested after the release.
        LoadedData data;
        made = LoadData(argv[0], &data, &reason) &&
               ExportScene({data.veltor, data.korea, data.rimbo, data.palette, data.tiles, data.map},
                           &outputs, &reason);
    }
    // The output directory is made only once the whole export exists in memory, so a data set that
    // cannot be loaded or exported leaves no new directory behind.
    if (!made || !MakeOutputDirectory(outDirectory, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    std::vector<FileContents> files;
    for (ExportedFile& output : outputs) {
        // The bytes are moved, not copied, so outputs holds no usable contents after this loop.
        files.push_back({outDirectory + "/" + output.name, std::move(output.bytes)});
    }
    if (!WriteFileSet(files, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}
