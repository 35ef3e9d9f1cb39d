// demo-assets import: a Tiled map and the pictures beside it into the six
// files the programs read (tools/exchange/scene_import.h says what is taken and how).

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "assets/atomic_file.h"
#include "tools/commands/commands.h"
#include "tools/commands/data_stamp.h"
#include "tools/exchange/scene_export.h"
#include "tools/exchange/scene_files.h"
#include "tools/exchange/scene_import.h"
#include "tools/exchange/tiled_map.h"

namespace {

// The file's picture beside the map as a PNG, else as a BMP when only that is
// there.
std::string PictureBeside(const std::string& map, DataSetFile file) {
    const std::string png = PathBeside(map, ExchangePictureName(file, ".png"));
    if (InputExists(png)) return png;
    const std::string bmp = PathBeside(map, ExchangePictureName(file, ".bmp"));
    return InputExists(bmp) ? bmp : png;
}

}  // namespace

int ImportCommand(int argc, char** argv) {
    ImportSources sources;
    std::string outDirectory;
    int positional = 0;
    bool paletteGiven = false;
    bool force = false;
    for (int i = 0; i < argc; ++i) {
        std::string* option = nullptr;
        if (std::strcmp(argv[i], "--force") == 0) {
            force = true;
            continue;
        }
        if (std::strcmp(argv[i], "--veltor") == 0) option = &sources.sweepingSprite;
        if (std::strcmp(argv[i], "--korea") == 0) option = &sources.cornerSprite;
        if (std::strcmp(argv[i], "--rimbo") == 0) option = &sources.animation;
        if (std::strcmp(argv[i], "--palette") == 0) option = &sources.palette;
        if (option != nullptr) {
            if (i + 1 == argc) {
                std::fprintf(stderr, "demo-assets: %s needs a file\n%s\n", argv[i], ImportUsage());
                return 2;
            }
            paletteGiven |= option == &sources.palette;
            *option = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            std::fprintf(stderr, "demo-assets: unknown option \"%s\"\n%s\n", argv[i], ImportUsage());
            return 2;
        } else if (positional == 0) {
            sources.map = argv[i];
            ++positional;
        } else if (positional == 1) {
            outDirectory = argv[i];
            ++positional;
        } else {
            ++positional;
        }
    }
    if (positional != 2) {
        std::fprintf(stderr, "%s\n", ImportUsage());
        return 2;
    }
    const std::pair<std::string*, DataSetFile> pictures[] = {
        {&sources.sweepingSprite, DataSetFile::SweepingSprite},
        {&sources.cornerSprite, DataSetFile::CornerSprite},
        {&sources.animation, DataSetFile::Animation}};
    for (const auto& [picture, file] : pictures) {
        if (picture->empty()) *picture = PictureBeside(sources.map, file);
    }
    if (!paletteGiven) {
        const std::string gpl = PathBeside(sources.map, "palette.gpl");
        if (InputExists(gpl)) sources.palette = gpl;
    }

    ImportedScene scene;
    std::vector<std::string> warnings;
    std::string reason;
    if (!ImportScene(sources, &scene, &warnings, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    for (const std::string& warning : warnings) {
        std::fprintf(stderr, "demo-assets: warning: %s\n", warning.c_str());
    }
    if (!MakeOutputDirectory(outDirectory, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    std::vector<FileContents> files;
    for (int f = 0; f < DataSetFileCount; ++f) {
        files.push_back({outDirectory + "/" + DataSetFileNames[f], std::move(scene.files[f])});
    }
    // A set that make or an earlier import wrote is the tool's to replace.
    if (!WriteStampedSet(outDirectory, std::move(files), "import",
                         {StampHeading("import"), StampHeading("make")}, force,
                         EditedFilesRefusal(outDirectory), &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}
