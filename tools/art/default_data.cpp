#include "tools/art/default_data.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "assets/bmp_encoder.h"
#include "tools/art/default_data_parts.h"

namespace {

using default_data::PaletteSize;
using default_data::Picture;

void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

std::vector<uint8_t> EncodeBmp(const Picture& picture, const std::array<uint8_t, PaletteSize>& palette) {
    return EncodeBmp8(picture.pixels.data(), picture.width, picture.height, palette.data());
}

std::vector<uint8_t> EncodeTileSet(const default_data::TileSetData& tiles) {
    std::vector<uint8_t> out;
    out.push_back(static_cast<uint8_t>(default_data::TileShift));
    out.push_back(static_cast<uint8_t>(default_data::TileShift));
    PutU16(out, static_cast<uint16_t>(tiles.catalog.count));
    out.insert(out.end(), tiles.pixels.begin(), tiles.pixels.end());
    return out;
}

std::vector<uint8_t> EncodeMap(const default_data::MapData& map) {
    std::vector<uint8_t> out;
    out.reserve(4 + map.cells.size() * 2);
    PutU16(out, static_cast<uint16_t>(map.width));
    PutU16(out, static_cast<uint16_t>(map.height));
    for (int16_t cell : map.cells) PutU16(out, static_cast<uint16_t>(cell));
    return out;
}

}  // namespace

bool MakeDataDirectory(const char* directory, std::string* reason) {
    std::filesystem::path folder(directory != nullptr ? directory : "");
    if (folder.empty()) {
        if (reason != nullptr) *reason = "no directory given";
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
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
    default_data::MapData map = default_data::MakeMap(tiles.catalog);
    return {
        {(folder / "palette.bin").string(), std::vector<uint8_t>(palette.begin(), palette.end())},
        {(folder / "tile.bin").string(), EncodeTileSet(tiles)},
        {(folder / "map.bin").string(), EncodeMap(map)},
        {(folder / "veltor.bmp").string(), EncodeBmp(default_data::MakeAirship(), palette)},
        {(folder / "korea.bmp").string(), EncodeBmp(default_data::MakeEmblem(), palette)},
        {(folder / "rimbo.bin").string(), default_data::MakeCoinFrames()},
    };
}

bool MakeDefaultData(const char* directory, std::string* reason) {
    std::string ignored;
    if (reason == nullptr) reason = &ignored;
    return MakeDataDirectory(directory, reason) &&
           WriteFileSet(DefaultDataFiles(directory), reason);
}
