// demo-assets export: a data set as Tiled and image editors read it (the
// files are listed in tools/exchange/scene_export.h).

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/map_checks.h"
#include "app/scene.h"
#include "app/scene_load.h"
#include "assets/bitmap8.h"
#include "assets/data_files.h"
#include "assets/atomic_file.h"
#include "programs/program_table.h"
#include "tools/commands/commands.h"
#include "tools/commands/data_stamp.h"
#include "tools/exchange/scene_export.h"
#include "tools/exchange/scene_files.h"
#include "tools/commands/paths.h"

namespace {

// The programs' readers and map checks on the files of directory, with their
// reasons as the programs give them.
bool LoadData(const std::string& directory, OwnedExportSource* data, std::string* reason) {
    // The loaders write their message here and the lambda below reads it after each one, since a
    // call's arguments are evaluated before its body runs.
    std::string why;
    // Takes ownership of what a loader returned, null meaning failure. The chain of || below stops
    // at the first file that fails, so reason names that file and the later ones are not read.
    const auto loaded = [&](auto& record, auto* read, const char* file) {
        record.reset(read);
        if (record == nullptr) *reason = CannotLoad(file, why);
        return record != nullptr;
    };
    const auto path = [&](const char* file) { return DataFilePath(directory, file); };
    if (!loaded(data->sweepingSprite, LoadBitmap8(path(SweepingSpriteFile).c_str(), &why),
                SweepingSpriteFile) ||
        !loaded(data->cornerSprite, LoadBitmap8(path(CornerSpriteFile).c_str(), &why),
                CornerSpriteFile) ||
        !loaded(data->animation, LoadAnimationStrip(path(AnimationFile).c_str(), &why),
                AnimationFile) ||
        !loaded(data->palette, LoadPalette(path(PaletteFile).c_str(), &why), PaletteFile) ||
        !loaded(data->tiles, LoadTileSet(path(TileSetFile).c_str(), &why), TileSetFile) ||
        !loaded(data->map, LoadTileMap(path(TileMapFile).c_str(), &why), TileMapFile)) {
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

// Returns 2 for a wrong command line, 1 when loading, exporting or writing fails, and 0 once the
// set is in place. The whole export is built in memory before the output folder is touched.
int ExportCommand(int argc, char** argv) {
    std::vector<char*> positional;
    bool force = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--force") == 0) {
            force = true;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            // Only a double dash marks an option, so a name such as "-old" is taken as a folder.
            std::fprintf(stderr, "demo-assets: unknown option \"%s\"\n%s\n", argv[i],
                         ExportUsage());
            return 2;
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "%s\n", ExportUsage());
        return 2;
    }
    // From here argv[0] is the data set's folder and argv[1] the output folder, wherever --force
    // stood among the arguments; the size check above makes both indexes valid.
    argv = positional.data();
    const std::string outDirectory = AbsolutePath(argv[1]);
    std::string reason;
    if (!CanEnterDirectory(argv[0], &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    // Declared outside the block below because the exported bytes must outlive the loaded records
    // they are made from.
    std::vector<ExportedFile> outputs;
    bool made;
    {
        // The records are freed at the end of this block, before anything is written.
        OwnedExportSource data;
        // ExportScene runs only on data that loaded and passed the map check, so reason comes from
        // the first step that failed.
        made = LoadData(argv[0], &data, &reason) && ExportScene(data.Source(), &outputs, &reason);
    }
    // The order matters: a data set that cannot be exported is refused before its output folder is
    // created.
    if (!made || !MakeOutputDirectory(outDirectory, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    std::vector<FileContents> files;
    for (ExportedFile& output : outputs) {
        // The bytes are moved, not copied, so outputs holds no usable contents after this loop.
        files.push_back({outDirectory + "/" + output.name, std::move(output.bytes)});
    }
    if (!WriteStampedSet(outDirectory, std::move(files), "export", {StampHeading("export")}, force,
                         EditedFilesRefusal(outDirectory), &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}
