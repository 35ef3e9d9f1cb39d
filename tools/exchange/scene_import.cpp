#include "tools/exchange/scene_import.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "app/map_checks.h"
#include "app/scene_load.h"
#include "assets/bitmap8.h"
#include "assets/data_files.h"
#include "assets/bmp_encoder.h"
#include "assets/data_file_writers.h"
#include "programs/program_table.h"
#include "tools/exchange/gimp_palette.h"
#include "tools/exchange/scene_files.h"
#include "tools/exchange/scene_images.h"
#include "tools/exchange/tiled_map.h"
#include "tools/exchange/tiled_map_rules.h"
#include "tools/exchange/tmj_reader.h"
#include "tools/exchange/tmx_reader.h"

namespace {

std::vector<uint8_t>& FileOf(ImportedScene* scene, DataSetFile file) {
    return scene->files[DataSetIndex(file)];
}

constexpr int64_t LargestTileCount = 32767;  // a signed 16-bit count in tile.bin
constexpr size_t TileBinHeaderBytes = 4;     // the two shifts and the count

const char* const Times = " \u00d7 ";

bool Fail(std::string* reason, const std::string& text) {
    *reason = text;
    return false;
}

std::string Size(int64_t width, int64_t height) {
    return std::to_string(width) + Times + std::to_string(height);
}

bool EndsWith(const std::string& text, const char* ending) {
    const size_t length = std::strlen(ending);
    return text.size() >= length && text.compare(text.size() - length, length, ending) == 0;
}

int32_t Shift(int32_t side) {
    int32_t shift = 0;
    while ((1 << shift) < side) ++shift;
    return shift;
}

struct Sheet {
    std::vector<uint8_t> indices;
    int32_t width = 0;
    int32_t columns = 0;
    int32_t count = 0;
};

// The tile set's geometry on its image: a whole number of tiles each way.
bool LayOutSheet(const TiledTileSet& set, const DecodedPng& image, Sheet* sheet,
                 std::string* reason) {
    const int64_t stepX = int64_t{set.tileWidth} + set.spacing;
    const int64_t stepY = int64_t{set.tileHeight} + set.spacing;
    const int64_t acrossX = int64_t{image.width} - 2 * set.margin + set.spacing;
    const int64_t acrossY = int64_t{image.height} - 2 * set.margin + set.spacing;
    if (acrossX <= 0 || acrossY <= 0 || acrossX % stepX != 0 || acrossY % stepY != 0) {
        std::string spacing;
        if (set.margin != 0 || set.spacing != 0) {
            spacing = " with margin " + std::to_string(set.margin) + " and spacing " +
                      std::to_string(set.spacing);
        }
        return Fail(reason, set.image + ": the sheet is " + Size(image.width, image.height) +
                                " pixels, not a whole number of " +
                                Size(set.tileWidth, set.tileHeight) + " tiles" + spacing);
    }
    const int64_t capacity = (acrossX / stepX) * (acrossY / stepY);
    int64_t count = set.tileCount >= 0 ? set.tileCount : capacity;
    if (count > capacity) {
        return Fail(reason, set.where + ": the tile set has " + std::to_string(count) +
                                " tiles, but " + set.image + " holds " + std::to_string(capacity));
    }
    if (count < 1) return Fail(reason, set.where + ": the tile set has no tiles");
    if (count > LargestTileCount) {
        return Fail(reason, set.where + ": the tile set has " + std::to_string(count) +
                                " tiles; tile.bin holds at most 32767");
    }
    sheet->columns = static_cast<int32_t>(acrossX / stepX);
    sheet->count = static_cast<int32_t>(count);
    sheet->width = image.width;
    return true;
}

// Pixel (x, y) of a tile shown with Tiled's flips comes from the stored tile
// by undoing them in reverse: Tiled mirrors on the diagonal first, then
// horizontally, then vertically.
void CopyTile(const Sheet& sheet, const TiledTileSet& set, int32_t tile, uint32_t flips,
              uint8_t* out) {
    const int32_t width = set.tileWidth;
    const int32_t height = set.tileHeight;
    const size_t left = static_cast<size_t>(set.margin) +
                        static_cast<size_t>(tile % sheet.columns) * (width + set.spacing);
    const size_t top = static_cast<size_t>(set.margin) +
                       static_cast<size_t>(tile / sheet.columns) * (height + set.spacing);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            int32_t u = (flips & GidFlipHorizontal) != 0 ? width - 1 - x : x;
            int32_t v = (flips & GidFlipVertical) != 0 ? height - 1 - y : y;
            if ((flips & GidFlipDiagonal) != 0) std::swap(u, v);
            out[static_cast<size_t>(y) * width + x] =
                sheet.indices[(top + v) * static_cast<size_t>(sheet.width) + left + u];
        }
    }
}

struct CellTiles {
    std::vector<int16_t> cells;                        // the map's tile indices
    std::vector<std::pair<int32_t, uint32_t>> baked;  // tile and flips, in index order
};

bool MapCells(const TiledMap& map, const std::string& mapPath, const TiledTileSet& set,
              const Sheet& sheet, CellTiles* tiles, std::string* reason) {
    std::map<std::pair<int32_t, uint32_t>, int32_t> bakedIndex;
    tiles->cells.resize(map.cells.size());
    const int64_t lastGid = int64_t{set.firstGid} + sheet.count - 1;
    for (size_t i = 0; i < map.cells.size(); ++i) {
        const uint32_t gid = map.cells[i];
        // Built only for a refusal: the loop visits every cell of the map.
        const auto place = [&map, &mapPath, i] {
            return mapPath + ": " +
                   CellPlace(static_cast<int64_t>(i % static_cast<size_t>(map.width)),
                             static_cast<int64_t>(i / static_cast<size_t>(map.width)));
        };
        if (gid == 0) {
            return Fail(reason, place() + " is empty; every cell of the demo's map needs a tile");
        }
        if ((gid & GidRotateHexagonal) != 0) {
            return Fail(reason, place() + " has the hexagonal rotation bit; the map is orthogonal");
        }
        const int64_t id = gid & GidTileBits;
        if (id < set.firstGid || id > lastGid) {
            return Fail(reason, place() + " names tile id " + std::to_string(id) + "; " + set.where +
                                    " has ids " + std::to_string(set.firstGid) + " to " +
                                    std::to_string(lastGid));
        }
        const int32_t tile = static_cast<int32_t>(id - set.firstGid);
        const uint32_t flips = gid & GidFlipBits;
        if (flips == 0) {
            tiles->cells[i] = static_cast<int16_t>(tile);
            continue;
        }
        if ((flips & GidFlipDiagonal) != 0 && set.tileWidth != set.tileHeight) {
            return Fail(reason, place() + " is rotated; only square tiles can be, and these are " +
                                    Size(set.tileWidth, set.tileHeight));
        }
        const auto key = std::make_pair(tile, flips);
        auto found = bakedIndex.find(key);
        if (found == bakedIndex.end()) {
            const int64_t index = int64_t{sheet.count} + static_cast<int64_t>(tiles->baked.size());
            if (index >= LargestTileCount) {
                return Fail(reason, place() + " needs one more flipped tile than the 32767 that "
                                            "tile.bin holds");
            }
            found = bakedIndex.emplace(key, static_cast<int32_t>(index)).first;
            tiles->baked.push_back(key);
        }
        tiles->cells[i] = static_cast<int16_t>(found->second);
    }
    return true;
}

// The map's gids are let go once they are tile indices: the largest maps
// hold gigabytes of them.
bool BuildTiles(TiledMap* tiledMap, const std::string& mapPath, const TiledTileSet& set,
                const DecodedPng& image,
                const ScenePalette& palette, ImportedScene* scene, std::string* reason) {
    const TiledMap& map = *tiledMap;
    for (const int32_t side : {set.tileWidth, set.tileHeight}) {
        if ((side & (side - 1)) != 0) {
            return Fail(reason, set.where + ": tiles are " + Size(set.tileWidth, set.tileHeight) +
                                    " pixels; the demo's tile sides are powers of two "
                                    "(1, 2, 4, 8, 16, ...)");
        }
    }
    if (map.tileWidth != set.tileWidth || map.tileHeight != set.tileHeight) {
        return Fail(reason, set.where + ": tiles are " + Size(set.tileWidth, set.tileHeight) +
                                " pixels; the map's cells are " +
                                Size(map.tileWidth, map.tileHeight));
    }
    Sheet sheet;
    if (!LayOutSheet(set, image, &sheet, reason)) return false;
    CellTiles tiles;
    if (!MapCells(map, mapPath, set, sheet, &tiles, reason)) return false;
    std::vector<uint32_t>().swap(tiledMap->cells);
    const int64_t count = sheet.count + static_cast<int64_t>(tiles.baked.size());
    const int64_t tileBytes = int64_t{set.tileWidth} * set.tileHeight;
    if (count * tileBytes > ImportMaxTileBytes) {
        return Fail(reason, set.where + ": " + std::to_string(count) + " tiles of " +
                                Size(set.tileWidth, set.tileHeight) + " pixels take " +
                                std::to_string(count * tileBytes) + " bytes; the importer makes "
                                "at most " + std::to_string(ImportMaxTileBytes));
    }
    // Only the tiles' own pixels are the artist's; margins, spacing and the
    // slots after the last tile may hold anything.
    std::vector<uint8_t> used(static_cast<size_t>(image.width) * image.height, 0);
    for (int32_t t = 0; t < sheet.count; ++t) {
        const size_t left = static_cast<size_t>(set.margin) +
                            static_cast<size_t>(t % sheet.columns) * (set.tileWidth + set.spacing);
        const size_t top = static_cast<size_t>(set.margin) +
                           static_cast<size_t>(t / sheet.columns) * (set.tileHeight + set.spacing);
        for (int32_t y = 0; y < set.tileHeight; ++y) {
            std::memset(&used[(top + y) * static_cast<size_t>(image.width) + left], 1,
                        static_cast<size_t>(set.tileWidth));
        }
    }
    MappedPicture mapped;
    if (!ToPaletteIndices(image, set.image, palette, NoKey, &mapped, reason, &used)) return false;
    sheet.indices = std::move(mapped.indices);

    std::vector<uint8_t> pixels(static_cast<size_t>(count * tileBytes));
    uint8_t* out = pixels.data();
    for (int32_t t = 0; t < sheet.count; ++t, out += tileBytes) CopyTile(sheet, set, t, 0, out);
    for (const auto& [tile, flips] : tiles.baked) {
        CopyTile(sheet, set, tile, flips, out);
        out += tileBytes;
    }
    FileOf(scene, DataSetFile::TileSet) =
        EncodeTileSet(static_cast<uint8_t>(Shift(set.tileWidth)),
                      static_cast<uint8_t>(Shift(set.tileHeight)), static_cast<int16_t>(count),
                      pixels.data());
    FileOf(scene, DataSetFile::TileMap) =
        EncodeTileMap(static_cast<int16_t>(map.width), static_cast<int16_t>(map.height),
                      tiles.cells.data());
    return true;
}

// The palette: the .gpl when given, else the sheet's own; padded, its key
// entries kept apart from every colour in use.
bool ChoosePalette(const ImportSources& sources, const TiledTileSet& set, const Picture& sheet,
                   ScenePalette* palette, std::string* reason) {
    if (!sources.palette.empty()) {
        std::string text;
        if (!ReadInputText(sources.palette, &text, reason) ||
            !ParseGimpPalette(text, sources.palette, palette->colours, reason, &palette->given)) {
            return false;
        }
        palette->name = sources.palette == PathBeside(sources.map, "palette.gpl")
                            ? "palette.gpl beside the map"
                            : "--palette " + sources.palette;
    } else {
        if (sheet.ownPalette.empty()) {
            return Fail(reason, set.image + ": an RGB picture has no palette of its own, and no "
                                            "palette.gpl is given");
        }
        const size_t bytes = std::min<size_t>(sheet.ownPalette.size(), PaletteBytes);
        std::memcpy(palette->colours, sheet.ownPalette.data(), bytes);
        palette->given = static_cast<int32_t>(bytes / 3);
        palette->name = "the own palette of " + set.image;
    }
    PadScenePalette({SweepingSpriteKey, CornerSpriteKey, AnimationKey}, palette);
    return true;
}

bool MapSprite(const std::string& path, const ScenePalette& palette, int32_t key,
               Picture* picture, MappedPicture* mapped, std::string* reason) {
    if (!ReadPicture(path, picture, reason)) return false;
    TakeBmpKeyEntry(palette, key, picture);
    const DecodedPng& image = picture->image;
    if (image.width > Bitmap8MaxSide || image.height > Bitmap8MaxSide) {
        return Fail(reason, path + ": the picture is " + Size(image.width, image.height) +
                                " pixels; a sprite is at most 32767 each way");
    }
    return ToPaletteIndices(image, path, palette, key, mapped, reason);
}

bool MapAnimation(const std::string& path, const ScenePalette& palette, MappedPicture* mapped,
                  std::string* reason) {
    Picture picture;
    if (!ReadPicture(path, &picture, reason)) return false;
    TakeBmpKeyEntry(palette, AnimationKey, &picture);
    const DecodedPng& image = picture.image;
    const int32_t width = AnimationFrames * AnimationFrameWidth;
    if (image.width != width || image.height != AnimationFrameHeight) {
        return Fail(reason, path + ": the picture is " + Size(image.width, image.height) +
                                " pixels; the animation is " + std::to_string(AnimationFrames) +
                                " frames of " + Size(AnimationFrameWidth, AnimationFrameHeight) +
                                " side by side (" + Size(width, AnimationFrameHeight) + ")");
    }
    return ToPaletteIndices(image, path, palette, AnimationKey, mapped, reason);
}

std::vector<uint8_t> StripOfFrames(const std::vector<uint8_t>& indices) {
    const int32_t width = AnimationFrames * AnimationFrameWidth;
    std::vector<uint8_t> strip(static_cast<size_t>(AnimationFrames) * AnimationFrameBytes);
    for (int32_t f = 0; f < AnimationFrames; ++f) {
        for (int32_t y = 0; y < AnimationFrameHeight; ++y) {
            std::memcpy(strip.data() + f * AnimationFrameBytes + y * AnimationFrameWidth,
                        indices.data() + y * width + f * AnimationFrameWidth,
                        AnimationFrameWidth);
        }
    }
    return strip;
}

// The map against each program's frame, as `check` judges it: refused when
// no program takes it, naming the user's map; else a warning for each
// program it is too small for.
bool JudgeMapSize(const TileMap& map, const TileSet& tiles, const std::string& mapPath,
                  std::vector<std::string>* warnings, std::string* reason) {
    std::string fits, refusals;
    for (const ProgramDescription& program : Programs) {
        std::string why;
        const MapTiles needed = LeastMapForScreen(tiles, program.frameWidth, program.frameHeight);
        if (CheckMapAgainstTiles(map, tiles, program.frameWidth, program.frameHeight, &why)) {
            fits += std::string(fits.empty() ? "" : " and ") + program.name;
            continue;
        }
        refusals += refusals.empty() ? "" : "; ";
        if (map.width < needed.width || map.height < needed.height) {
            refusals += std::string("too small for ") + program.name + " (needs " +
                        Size(needed.width, needed.height) + ")";
        } else {
            refusals += std::string("refused by ") + program.name + ": " + why;
        }
    }
    const std::string line = mapPath + ": the map is " + Size(map.width, map.height) + " tiles";
    if (fits.empty()) return Fail(reason, line + ", " + refusals);
    if (!refusals.empty()) warnings->push_back(line + ": " + fits + " runs it; " + refusals);
    return true;
}

// The programs' readers and checks over the bytes, so that what is written
// is what they load.
bool CheckAsThePrograms(const ImportedScene& scene, const std::string& mapPath,
                        std::vector<std::string>* warnings, std::string* reason) {
    std::string why;
    const auto& files = scene.files;
    for (const DataSetFile sprite : {DataSetFile::SweepingSprite, DataSetFile::CornerSprite}) {
        const std::vector<uint8_t>& bmp = files[DataSetIndex(sprite)];
        Bitmap8* bitmap = DecodeBitmap8(bmp.data(), bmp.size(), &why);
        ReleaseBitmap8(bitmap);
        if (bitmap == nullptr) return Fail(reason, CannotLoad(DataSetFileName(sprite), why));
    }
    const std::vector<uint8_t>& tileBin = files[DataSetIndex(DataSetFile::TileSet)];
    const std::vector<uint8_t>& mapBin = files[DataSetIndex(DataSetFile::TileMap)];
    TileSet* tiles = DecodeTileSet(tileBin.data(), tileBin.size(), &why);
    if (tiles == nullptr) return Fail(reason, CannotLoad(TileSetFile, why));
    TileMap* map = DecodeTileMap(mapBin.data(), mapBin.size(), &why);
    if (map == nullptr) {
        ReleaseTileSet(tiles);
        return Fail(reason, CannotLoad(TileMapFile, why));
    }
    const bool passed = JudgeMapSize(*map, *tiles, mapPath, warnings, reason);
    ReleaseTileMap(map);
    ReleaseTileSet(tiles);
    return passed;
}

}  // namespace

bool ReadTiledMapFile(const std::string& path, TiledMap* map, std::string* reason) {
    std::string text;
    if (!ReadInputText(path, &text, reason)) return false;
    const ReadTileSetFile readTileSet = [](const std::string& tileSetPath, std::string* tileSet,
                                           std::string* why) {
        return ReadInputText(tileSetPath, tileSet, why);
    };
    bool json = EndsWith(path, ".tmj") || EndsWith(path, ".json");
    if (!json && !EndsWith(path, ".tmx")) {
        const size_t first = text.find_first_not_of(" \t\r\n");
        json = first != std::string::npos && text[first] == '{';
    }
    return json ? ReadTiledMap(ReadTmjDocument, text, path, readTileSet, map, reason)
                : ReadTiledMap(ReadTmxDocument, text, path, readTileSet, map, reason);
}

bool ImportScene(const ImportSources& sources, ImportedScene* scene,
                 std::vector<std::string>* warnings, std::string* reason) {
    TiledMap map;
    if (!ReadTiledMapFile(sources.map, &map, reason)) return false;
    if (map.tileSets.size() != 1) {
        return Fail(reason, sources.map + ": the map has " + std::to_string(map.tileSets.size()) +
                                " tile sets; the demo's map takes its tiles from exactly one");
    }
    const TiledTileSet& set = map.tileSets[0];
    ScenePalette palette;
    {
        Picture sheet;
        if (!ReadPicture(set.image, &sheet, reason) ||
            !ChoosePalette(sources, set, sheet, &palette, reason) ||
            !BuildTiles(&map, sources.map, set, sheet.image, palette, scene, reason)) {
            return false;
        }
    }
    // Tiles are opaque and never wait; what they use is not free for sprites.
    std::vector<bool> inUse(PaletteEntries, false);
    const std::vector<uint8_t>& tileBin = FileOf(scene, DataSetFile::TileSet);
    for (size_t i = TileBinHeaderBytes; i < tileBin.size(); ++i) inUse[tileBin[i]] = true;

    Picture sweeping, corner;
    MappedPicture sweepingMap, cornerMap, animationMap;
    if (!MapSprite(sources.sweepingSprite, palette, SweepingSpriteKey, &sweeping, &sweepingMap,
                   reason) ||
        !MapSprite(sources.cornerSprite, palette, CornerSpriteKey, &corner, &cornerMap, reason) ||
        !MapAnimation(sources.animation, palette, &animationMap, reason) ||
        !GiveFreeEntries({&sweepingMap, &cornerMap, &animationMap}, inUse, &palette, reason)) {
        return false;
    }
    FileOf(scene, DataSetFile::SweepingSprite) = EncodeBmp8(
        sweepingMap.indices.data(), sweeping.image.width, sweeping.image.height, palette.colours);
    FileOf(scene, DataSetFile::CornerSprite) = EncodeBmp8(
        cornerMap.indices.data(), corner.image.width, corner.image.height, palette.colours);
    FileOf(scene, DataSetFile::Animation) = StripOfFrames(animationMap.indices);
    FileOf(scene, DataSetFile::Palette).assign(palette.colours, palette.colours + PaletteBytes);
    if (!CheckAsThePrograms(*scene, sources.map, warnings, reason)) return false;
    for (const std::string& layer : map.ignoredLayers) {
        warnings->push_back(sources.map + ": layer " + layer + " ignored; the map is the first "
                            "tile layer, \"" + map.layerName + "\"");
    }
    return true;
}
