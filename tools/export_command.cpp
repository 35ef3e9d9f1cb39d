// demo-assets export: a data set as Tiled and image editors read it.
//   scene.tmx    the map: one CSV tile layer "map", tile set tiles.tsx
//   tiles.tsx    the tile set: the tile size, the tile count, tiles.png
//   tiles.png    every tile, tile 0 first, 16 to a row (the rest of the last
//                row index 0), indexed with the full palette
//   veltor.png, korea.png   the sprites, indexed, their key colour
//                transparent (tRNS)
//   rimbo.png    the ten frames side by side, key colour transparent
//   palette.gpl  the palette (tools/gimp_palette.h)
// demo-assets import reads these back into the same six files.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/frame_driver.h"
#include "app/scene_load.h"
#include "assets/bitmap8.h"
#include "assets/data_files.h"
#include "assets/png_image.h"
#include "tools/commands.h"
#include "tools/gimp_palette.h"
#include "tools/scene_files.h"
#include "tools/tiled_map.h"
#include "tools/tmx_writer.h"
#include "tools/working_directory.h"

namespace {

constexpr int32_t SheetColumns = 16;
constexpr int32_t CheckScreenWidth = 640;
constexpr int32_t CheckScreenHeight = 480;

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

// The programs' readers and map checks, run in the data's directory so that
// their reasons read as the programs' own.
bool LoadData(LoadedData* data, std::string* reason) {
    std::string why;
    const auto loaded = [&](const void* record, const char* file) {
        if (record == nullptr) *reason = CannotLoad(file, why);
        return record != nullptr;
    };
    if (!loaded(data->veltor = LoadBitmap8(SweepingSpriteFile, &why), SweepingSpriteFile) ||
        !loaded(data->korea = LoadBitmap8(CornerSpriteFile, &why), CornerSpriteFile) ||
        !loaded(data->rimbo = LoadAnimationStrip(AnimationFile, &why), AnimationFile) ||
        !loaded(data->palette = LoadPalette(PaletteFile, &why), PaletteFile) ||
        !loaded(data->tiles = LoadTileSet(TileSetFile, &why), TileSetFile) ||
        !loaded(data->map = LoadTileMap(TileMapFile, &why), TileMapFile)) {
        return false;
    }
    if (!CheckMapAgainstTiles(*data->map, *data->tiles, CheckScreenWidth, CheckScreenHeight,
                              &why)) {
        *reason = CannotLoad(TileMapFile, why);
        return false;
    }
    return true;
}

struct Output {
    std::string name;
    std::vector<uint8_t> bytes;
};

bool AddPng(const std::string& name, const uint8_t* pixels, int32_t width, int32_t height,
            const uint8_t* palette, int32_t transparent, std::vector<Output>* outputs,
            std::string* reason) {
    Output output{name, {}};
    std::string why;
    if (!EncodeIndexedPng(pixels, width, height, palette, transparent, &output.bytes, &why)) {
        *reason = name + ": " + why;
        return false;
    }
    outputs->push_back(std::move(output));
    return true;
}

void AddText(const std::string& name, const std::string& text, std::vector<Output>* outputs) {
    outputs->push_back({name, std::vector<uint8_t>(text.begin(), text.end())});
}

bool ExportScene(const LoadedData& data, std::vector<Output>* outputs, std::string* reason) {
    const TileSet& tiles = *data.tiles;
    if (tiles.widthShift > 12 || tiles.heightShift > 12) {
        *reason = "tile.bin's tiles are larger than the 4096 \u00d7 4096 pixels a sheet here holds";
        return false;
    }
    const int32_t tileWidth = 1 << tiles.widthShift;
    const int32_t tileHeight = 1 << tiles.heightShift;
    const int32_t columns = std::min<int32_t>(SheetColumns, tiles.count);
    const int32_t rows = (tiles.count + columns - 1) / columns;
    const int32_t sheetWidth = columns * tileWidth;
    const int32_t sheetHeight = rows * tileHeight;
    std::vector<uint8_t> sheet(static_cast<size_t>(sheetWidth) * sheetHeight, 0);
    const size_t tileBytes = static_cast<size_t>(tileWidth) * tileHeight;
    for (int32_t t = 0; t < tiles.count; ++t) {
        const uint8_t* tile = tiles.pixels + tileBytes * t;
        const size_t left = static_cast<size_t>(t % columns) * tileWidth;
        const size_t top = static_cast<size_t>(t / columns) * tileHeight;
        for (int32_t y = 0; y < tileHeight; ++y) {
            std::copy(tile + static_cast<size_t>(y) * tileWidth,
                      tile + static_cast<size_t>(y + 1) * tileWidth,
                      sheet.begin() + static_cast<ptrdiff_t>((top + y) * sheetWidth + left));
        }
    }
    if (!AddPng("tiles.png", sheet.data(), sheetWidth, sheetHeight, data.palette,
                NoTransparentIndex, outputs, reason)) {
        return false;
    }

    TsxLayout tileSet;
    tileSet.name = "tiles";
    tileSet.tileWidth = tileWidth;
    tileSet.tileHeight = tileHeight;
    tileSet.tileCount = tiles.count;
    tileSet.columns = columns;
    tileSet.imageSource = "tiles.png";
    tileSet.imageWidth = sheetWidth;
    tileSet.imageHeight = sheetHeight;
    AddText("tiles.tsx", FormatTsx(tileSet), outputs);

    TmxLayout map;
    map.width = data.map->width;
    map.height = data.map->height;
    map.tileWidth = tileWidth;
    map.tileHeight = tileHeight;
    map.tileSetSource = "tiles.tsx";
    map.layerName = "map";
    map.cells.reserve(static_cast<size_t>(map.width) * map.height);
    for (int32_t r = 0; r < map.height; ++r) {
        for (int32_t c = 0; c < map.width; ++c) {
            map.cells.push_back(static_cast<uint32_t>(data.map->rows[r][c]) + 1);  // firstgid 1
        }
    }
    AddText("scene.tmx", FormatTmx(map), outputs);

    const Bitmap8& veltor = *data.veltor;
    const Bitmap8& korea = *data.korea;
    if (!AddPng("veltor.png", veltor.pixels, veltor.width, veltor.height, data.palette,
                SweepingSpriteKey, outputs, reason) ||
        !AddPng("korea.png", korea.pixels, korea.width, korea.height, data.palette,
                CornerSpriteKey, outputs, reason)) {
        return false;
    }
    const int32_t stripWidth = AnimationFrames * AnimationFrameWidth;
    std::vector<uint8_t> strip(static_cast<size_t>(stripWidth) * AnimationFrameHeight);
    for (int32_t f = 0; f < AnimationFrames; ++f) {
        for (int32_t y = 0; y < AnimationFrameHeight; ++y) {
            std::copy(data.rimbo->frames[f] + y * AnimationFrameWidth,
                      data.rimbo->frames[f] + (y + 1) * AnimationFrameWidth,
                      strip.begin() + y * stripWidth + f * AnimationFrameWidth);
        }
    }
    if (!AddPng("rimbo.png", strip.data(), stripWidth, AnimationFrameHeight, data.palette,
                AnimationKey, outputs, reason)) {
        return false;
    }
    AddText("palette.gpl", FormatGimpPalette(data.palette), outputs);
    return true;
}

}  // namespace

int ExportCommand(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "%s\n", ExportUsage);
        return 2;
    }
    const std::string outDirectory = AbsolutePath(argv[1]);
    std::string previous;
    std::string reason;
    if (!EnterDirectory(argv[0], &previous, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    std::vector<Output> outputs;
    bool made;
    {
        LoadedData data;
        made = LoadData(&data, &reason) && ExportScene(data, &outputs, &reason);
    }
    LeaveDirectory(previous);
    if (!made || !MakeOutputDirectory(outDirectory, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    for (const Output& output : outputs) {
        if (!WriteOutputFile(outDirectory + "/" + output.name, output.bytes, &reason)) {
            std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
            return 1;
        }
    }
    return 0;
}
