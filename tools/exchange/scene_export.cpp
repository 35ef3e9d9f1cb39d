/*
 * Builds the exchange files in memory from a loaded data set; nothing here touches the disk. The
 * tile sheet's layout is computed once and its numbers go into the picture, the tile set and the
 * map, which must agree for the tile numbers to find their pixels. The files are appended to
 * outputs one by one, and the first refusal ends the export with a reason, leaving the files
 * already appended in place.
 */
#include "tools/exchange/scene_export.h"

#include <algorithm>

#include "app/scene_load.h"
#include "assets/png_encoder.h"
#include "tools/exchange/gimp_palette.h"
#include "tools/exchange/scene_files.h"
#include "tools/exchange/tiled_map.h"
#include "tools/exchange/tmx_writer.h"

// Cuts at the last dot and adds the ending, so rimbo.bin becomes rimbo.png.
std::string ExchangePictureName(DataSetFile file, const char* ending) {
    const std::string name = DataSetFileName(file);
    return name.substr(0, name.rfind('.')) + ending;
}

namespace {

constexpr int32_t SheetColumns = 16;
constexpr int32_t LargestTileShift = 12;  // TiledMaxTileSide

bool AddPng(const std::string& name, const uint8_t* pixels, int32_t width, int32_t height,
            const uint8_t* palette, int32_t transparent, std::vector<ExportedFile>* outputs,
            std::string* reason) {
    ExportedFile output{name, {}};
    std::string why;
    // The encoder fills the local record, which joins outputs only on success, so a refused
    // picture leaves no empty file behind.
    if (!EncodeIndexedPng(pixels, width, height, palette, transparent, &output.bytes, &why)) {
        *reason = name + ": " + why;
        return false;
    }
    outputs->push_back(std::move(output));
    return true;
}

void AddText(const std::string& name, const std::string& text, std::vector<ExportedFile>* outputs) {
    outputs->push_back({name, std::vector<uint8_t>(text.begin(), text.end())});
}

}  // namespace

bool ExportScene(const ExportSource& data, std::vector<ExportedFile>* outputs, std::string* reason) {
    const TileSet& tiles = *data.tiles;
    // Checked before the shifts below are used: a shift of 12 gives a side of 4096, the largest
    // allowed.
    if (tiles.widthShift > LargestTileShift || tiles.heightShift > LargestTileShift) {
        *reason = "tile.bin's tiles are larger than the 4096 \u00d7 4096 pixels a sheet here holds";
        return false;
    }
    const int32_t tileWidth = 1 << tiles.widthShift;
    const int32_t tileHeight = 1 << tiles.heightShift;
    // Fewer than 16 tiles make a single row just as wide as they need. The row count rounds up: 40
    // tiles give 16 columns and (40 + 15) / 16 = 3 rows, the last with 8 tiles.
    const int32_t columns = std::min<int32_t>(SheetColumns, tiles.count);
    const int32_t rows = (tiles.count + columns - 1) / columns;
    const int32_t sheetWidth = columns * tileWidth;
    const int32_t sheetHeight = rows * tileHeight;
    // The zero fill is what the unused cells of the last row keep, as the copy below writes only
    // real tiles.
    std::vector<uint8_t> sheet(static_cast<size_t>(sheetWidth) * sheetHeight, 0);
    const size_t tileBytes = static_cast<size_t>(tileWidth) * tileHeight;
    for (int32_t t = 0; t < tiles.count; ++t) {
        const uint8_t* tile = tiles.pixels + tileBytes * t;
        const size_t left = static_cast<size_t>(t % columns) * tileWidth;
        const size_t top = static_cast<size_t>(t / columns) * tileHeight;
        for (int32_t y = 0; y < tileHeight; ++y) {
            // A tile's rows lie one after another in the source but sheetWidth apart in the sheet,
            // so each is copied by itself. With 16 columns, tile 18 goes to column 2 of row 1, its
            // first pixel at tileHeight * sheetWidth + 2 * tileWidth.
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
    const TileMap& tileMap = *data.map;
    // Fills one row of the map when asked, so no second copy of the whole map is needed. The added
    // 1 matters because Tiled reads 0 as an empty cell: tile 0 is written as 1. The captured
    // reference is to the caller's map, which outlives the FormatTmx call.
    map.rowGids = [&tileMap](int32_t row, uint32_t* gids) {
        for (int32_t c = 0; c < tileMap.width; ++c) {
            gids[c] = static_cast<uint32_t>(tileMap.rows[row][c]) + 1;  // firstgid 1
        }
    };
    // The same limit that the input reader puts on a file, so a map too large to be read back is
    // refused here.
    map.largestFile = static_cast<size_t>(LargestInputFile);
    std::string tmx;
    std::string why;
    if (!FormatTmx(map, &tmx, &why)) {
        *reason = "scene.tmx: " + why;
        return false;
    }
    outputs->push_back({"scene.tmx", std::vector<uint8_t>(tmx.begin(), tmx.end())});
    // Frees the text's memory, which clear() need not do, before the remaining pictures are built.
    std::string().swap(tmx);

    const Bitmap8& sweeping = *data.sweepingSprite;
    const Bitmap8& corner = *data.cornerSprite;
    if (!AddPng(ExchangePictureName(DataSetFile::SweepingSprite), sweeping.pixels,
                sweeping.width, sweeping.height, data.palette, SweepingSpriteKey, outputs,
                reason) ||
        !AddPng(ExchangePictureName(DataSetFile::CornerSprite), corner.pixels, corner.width,
                corner.height, data.palette, CornerSpriteKey, outputs, reason)) {
        return false;
    }
    const int32_t stripWidth = AnimationFrames * AnimationFrameWidth;
    std::vector<uint8_t> strip(static_cast<size_t>(stripWidth) * AnimationFrameHeight);
    for (int32_t f = 0; f < AnimationFrames; ++f) {
        for (int32_t y = 0; y < AnimationFrameHeight; ++y) {
            // Row y of frame f starts at y * stripWidth + f * AnimationFrameWidth, so the frames'
            // equal rows join into one row of the strip.
            std::copy(data.animation->frames[f] + y * AnimationFrameWidth,
                      data.animation->frames[f] + (y + 1) * AnimationFrameWidth,
                      strip.begin() + y * stripWidth + f * AnimationFrameWidth);
        }
    }
    if (!AddPng(ExchangePictureName(DataSetFile::Animation), strip.data(), stripWidth, AnimationFrameHeight, data.palette,
                AnimationKey, outputs, reason)) {
        return false;
    }
    AddText("palette.gpl", FormatGimpPalette(data.palette), outputs);
    return true;
}
