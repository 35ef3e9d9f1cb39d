#include "tools/commands/import_once.h"

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "assets/atomic_file.h"
#include "tools/commands/data_stamp.h"
#include "tools/exchange/scene_export.h"
#include "tools/exchange/scene_files.h"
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

// The bytes of OUT's file at path, none when it cannot be read. Read past the
// importer's own reader: OUT is not one of the scene's inputs.
std::vector<uint8_t> BytesInPlace(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

bool Refuse(ImportOutcome* outcome, std::string reason) {
    outcome->reason = std::move(reason);
    return false;
}

bool Import(const ImportRequest& request, ImportOutcome* outcome) {
    ImportSources sources = request.sources;
    const std::pair<std::string*, DataSetFile> pictures[] = {
        {&sources.sweepingSprite, DataSetFile::SweepingSprite},
        {&sources.cornerSprite, DataSetFile::CornerSprite},
        {&sources.animation, DataSetFile::Animation}};
    for (const auto& [picture, file] : pictures) {
        if (picture->empty()) *picture = PictureBeside(sources.map, file);
    }
    if (sources.palette.empty()) {
        const std::string gpl = PathBeside(sources.map, "palette.gpl");
        if (InputExists(gpl)) sources.palette = gpl;
    }
    ImportedScene scene;
    std::string reason;
    if (!ImportScene(sources, &scene, &outcome->warnings, &reason)) {
        outcome->warnings.clear();
        return Refuse(outcome, std::move(reason));
    }
    if (!MakeOutputDirectory(request.outDirectory, &reason)) {
        return Refuse(outcome, std::move(reason));
    }
    std::vector<FileContents> files;
    for (int f = 0; f < DataSetFileCount; ++f) {
        const std::string path = request.outDirectory + "/" + DataSetFileNames[f];
        if (BytesInPlace(path) != scene.files[f]) outcome->rewritten.push_back(DataSetFileNames[f]);
        files.push_back({path, std::move(scene.files[f])});
    }
    // A set that make or an earlier import wrote is the tool's to replace.
    if (!WriteStampedSet(request.outDirectory, std::move(files), "import",
                         {StampHeading("import"), StampHeading("make")}, request.force,
                         EditedFilesRefusal(request.outDirectory), &reason)) {
        outcome->rewritten.clear();
        return Refuse(outcome, std::move(reason));
    }
    return true;
}

}  // namespace

ImportOutcome ImportOnce(const ImportRequest& request) {
    ImportOutcome outcome;
    {
        const InputReadLog log;
        outcome.imported = Import(request, &outcome);
        outcome.inputs = log.paths();
    }
    return outcome;
}
