// demo-assets import: a Tiled map and the pictures beside it into the six
// files the programs read (tools/exchange/scene_import.h says what is taken and how).

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "assets/atomic_file.h"
#include "tools/commands/commands.h"
#include "tools/exchange/scene_files.h"
#include "tools/exchange/scene_import.h"
#include "tools/exchange/tiled_map.h"

namespace {

// NAME.png beside the map, else NAME.bmp when only that is there.
std::string PictureBeside(const std::string& map, const char* name) {
    const std::string png = PathBeside(map, std::string(name) + ".png");
    if (InputExists(png)) return png;
    const std::string bmp = PathBeside(map, std::string(name) + ".bmp");
    return InputExists(bmp) ? bmp : png;
}

}  // namespace

int ImportCommand(int argc, char** argv) {
    ImportSources sources;
    std::string outDirectory;
    int positional = 0;
    bool paletteGiven = false;
    for (int i = 0; i < argc; ++i) {
        std::string* option = nullptr;
        if (std::strcmp(argv[i], "--veltor") == 0) option = &sources.veltor;
        if (std::strcmp(argv[i], "--korea") == 0) option = &sources.korea;
        if (std::strcmp(argv[i], "--rimbo") == 0) option = &sources.rimbo;
        if (std::strcmp(argv[i], "--palette") == 0) option = &sources.palette;
        if (option != nullptr) {
            if (i + 1 == argc) {
                std::fprintf(stderr, "demo-assets: %s needs a file\n%s\n", argv[i], ImportUsage);
                return 2;
            }
            paletteGiven |= option == &sources.palette;
            *option = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            std::fprintf(stderr, "demo-assets: unknown option \"%s\"\n%s\n", argv[i], ImportUsage);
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
        std::fprintf(stderr, "%s\n", ImportUsage);
        return 2;
    }
    if (sources.veltor.empty()) sources.veltor = PictureBeside(sources.map, "veltor");
    if (sources.korea.empty()) sources.korea = PictureBeside(sources.map, "korea");
    if (sources.rimbo.empty()) sources.rimbo = PictureBeside(sources.map, "rimbo");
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
    for (int f = 0; f < ImportedFileCount; ++f) {
        files.push_back({outDirectory + "/" + ImportedFileNames[f], std::move(scene.files[f])});
    }
    if (!WriteFileSet(files, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}
