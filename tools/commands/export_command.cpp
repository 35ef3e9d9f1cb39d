// demo-assets export: a data set as Tiled and image editors read it (the
// files are listed in tools/exchange/scene_export.h).

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/map_checks.h"
#include "app/scene_load.h"
#include "assets/bitmap8.h"
#include "assets/data_files.h"
#include "assets/atomic_file.h"
#include "programs/program_table.h"
#include "tools/commands/commands.h"
#include "tools/exchange/scene_export.h"
#include "tools/exchange/scene_files.h"
#include "tools/working_directory.h"

namespace {

// The programs' readers and map checks, run in the data's directory so that
// their reasons read as the programs' own.
bool LoadData(OwnedExportSource* data, std::string* reason) {
    std::string why;
    const auto loaded = [&](auto& record, auto* read, const char* file) {
        record.reset(read);
        if (record == nullptr) *reason = CannotLoad(file, why);
        return record != nullptr;
    };
    if (!loaded(data->sweepingSprite, LoadBitmap8(SweepingSpriteFile, &why), SweepingSpriteFile) ||
        !loaded(data->cornerSprite, LoadBitmap8(CornerSpriteFile, &why), CornerSpriteFile) ||
        !loaded(data->animation, LoadAnimationStrip(AnimationFile, &why), AnimationFile) ||
        !loaded(data->palette, LoadPalette(PaletteFile, &why), PaletteFile) ||
        !loaded(data->tiles, LoadTileSet(TileSetFile, &why), TileSetFile) ||
        !loaded(data->map, LoadTileMap(TileMapFile, &why), TileMapFile)) {
        return false;
    }
    // The largest frame of the two programs: a map that suits it suits both.
    if (!CheckMapAgainstTiles(*data->map, *data->tiles, LargestFrameWidth, LargestFrameHeight,
                              &why)) {
        *reason = CannotLoad(TileMapFile, why);
        return false;
    }
    return true;
}

}  // namespace

int ExportCommand(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "%s\n", ExportUsage());
        return 2;
    }
    const std::string outDirectory = AbsolutePath(argv[1]);
    std::string previous;
    std::string reason;
    if (!EnterDirectory(argv[0], &previous, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    std::vector<ExportedFile> outputs;
    bool made;
    {
        OwnedExportSource data;
        made = LoadData(&data, &reason) && ExportScene(data.Source(), &outputs, &reason);
    }
    LeaveDirectory(previous);
    if (!made || !MakeOutputDirectory(outDirectory, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    std::vector<FileContents> files;
    for (ExportedFile& output : outputs) {
        files.push_back({outDirectory + "/" + output.name, std::move(output.bytes)});
    }
    if (!WriteFileSet(files, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}
