/*
 * Builds the six files of the default data set in memory and writes them as one set. The palette,
 * tiles and pictures come from the default_data functions, and the encoders turn them into file
 * bytes. MakeDefaultData first makes the folder, then has the files built, then hands them over
 * for writing.
 */
#include "tools/art/default_data.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "assets/bmp_encoder.h"
#include "assets/data_file_writers.h"
#include "assets/data_set_files.h"
#include "tools/art/default_data_parts.h"

namespace {

using default_data::PaletteSize;
using default_data::Picture;

std::vector<uint8_t> EncodeBmp(const Picture& picture, const std::array<uint8_t, PaletteSize>& palette) {
    return EncodeBmp8(picture.pixels.data(), picture.width, picture.height, palette.data());
}

}  // namespace

bool MakeDataDirectory(const char* directory, std::string* reason) {
    // A null directory becomes an empty path and is refused like one.
    std::filesystem::path folder(directory != nullptr ? directory : "");
    if (folder.empty()) {
        if (reason != nullptr) *reason = "no directory given";
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // When error is set, the || stops before is_directory could overwrite it, so the message below
    // still has the first cause.
    if (error || !std::filesystem::is_directory(folder, error)) {
        if (reason != nullptr)
            *reason = "cannot make the directory \"" + folder.string() + "\": " +
                      (error ? error.message() : std::string("a file of that name is in the way"));
        return false;
    }
    return true;
}

std::vector<FileContents> DefaultDataFiles(const std::string& directory) {
    const std::filesystem::path folder(directory);
    auto palette = default_data::MakePalette();
    default_data::TileSetData tiles = default_data::MakeTiles();
    // The tiles must come first: the map is laid out from the catalog of this same tile set.
    default_data::MapData map = default_data::MakeMap(tiles.catalog);
    const auto named = [&folder](const char* name) { return (folder / name).string(); };
    return {
        {named(PaletteFile), std::vector<uint8_t>(palette.begin(), palette.end())},
        {named(TileSetFile),
         EncodeTileSet(default_data::TileShift, default_data::TileShift, tiles.catalog.count,
                       tiles.pixels.data())},
        {named(TileMapFile), EncodeTileMap(static_cast<int16_t>(map.width),
                                           static_cast<int16_t>(map.height), map.cells.data())},
        {named(SweepingSpriteFile), EncodeBmp(default_data::MakeAirship(), palette)},
        {named(CornerSpriteFile), EncodeBmp(default_data::MakeEmblem(), palette)},
        {named(AnimationFile), default_data::MakeCoinFrames()},
    };
}

bool MakeDefaultData(const char* directory, std::string* reason) {
    std::string ignored;
    // From here on reason can be passed on without a null check.
    if (reason == nullptr) reason = &ignored;
    // The order matters twice: the folder must exist before the write, and a null directory fails
    // here before it could be turned into a std::string. The whole set is encoded before writing
    // begins.
    return MakeDataDirectory(directory, reason) &&
           WriteFileSet(DefaultDataFiles(directory), reason);
}
