/*
 * Turns a Tiled map and its pictures into the contents of the data set's files, held in memory.
 * ImportScene reads the map, then the tile pictures, because the palette may have to come from
 * them; it maps tiles and then sprites into that palette, and encodes the sprites once no colour
 * can change any more. The finished bytes of the sprites, tiles and map are then decoded again,
 * and the map's size is judged against the programs. A step that fails stops the import with one
 * reason.
 */
#include "tools/exchange/scene_import.h"

#include <algorithm>
#include <cstring>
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
#include "tools/exchange/scene_tiles.h"
#include "tools/exchange/tiled_map.h"
#include "tools/exchange/tiled_map_rules.h"
#include "tools/exchange/tmj_reader.h"
#include "tools/exchange/tmx_reader.h"

namespace {

std::vector<uint8_t>& FileOf(ImportedScene* scene, DataSetFile file) {
    return scene->files[DataSetIndex(file)];
}

const char* const Times = " \u00d7 ";

bool Fail(std::string* reason, const std::string& text) {
    *reason = text;
    return false;
}

std::string Size(int64_t width, int64_t height) {
    return std::to_string(width) + Times + std::to_string(height);
}

// The length test comes first because the subtraction would wrap round for a text shorter than the
// ending. Upper and lower case are told apart, so ".TMX" does not match ".tmx".
bool EndsWith(const std::string& text, const char* ending) {
    const size_t length = std::strlen(ending);
    return text.size() >= length && text.compare(text.size() - length, length, ending) == 0;
}

// The palette: the .gpl when given, else the sheet's own; padded, its key
// entries kept apart from every colour in use.
bool ChoosePalette(const ImportSources& sources, const std::string& sheetPath,
                   const Picture& sheet, ScenePalette* palette, std::string* reason) {
    if (!sources.palette.empty()) {
        std::string text;
        if (!ReadInputText(sources.palette, &text, reason) ||
            !ParseGimpPalette(text, sources.palette, palette->colours, reason, &palette->given)) {
            return false;
        }
        // The name is only for messages: it ends up in the refusals of ToPaletteIndices and
        // GiveFreeEntries.
        palette->name = sources.palette == PathBeside(sources.map, "palette.gpl")
                            ? "palette.gpl beside the map"
                            : "--palette " + sources.palette;
    } else {
        if (sheet.ownPalette.empty()) {
            return Fail(reason, sheetPath + ": an RGB picture has no palette of its own, and no "
                                            "palette.gpl is given");
        }
        // An own palette of 16 colours is 48 bytes, so given becomes 16 and entries 16 to 255 are
        // padding. The min keeps the copy inside colours.
        const size_t bytes = std::min<size_t>(sheet.ownPalette.size(), PaletteBytes);
        std::memcpy(palette->colours, sheet.ownPalette.data(), bytes);
        palette->given = static_cast<int32_t>(bytes / 3);
        palette->name = "the own palette of " + sheetPath;
    }
    // Both ways of getting a palette need this before any picture is mapped: the key colours set
    // here are what TakeBmpKeyEntry and ColourIndex compare with.
    PadScenePalette({SweepingSpriteKey, CornerSpriteKey, AnimationKey}, palette);
    return true;
}

// The decoded picture goes back to the caller along with the indices, because MappedPicture has no
// width or height and EncodeBmp8 needs them.
bool MapSprite(const std::string& path, const ScenePalette& palette, int32_t key,
               Picture* picture, MappedPicture* mapped, std::string* reason) {
    if (!ReadPicture(path, picture, reason)) return false;
    // Must come before ToPaletteIndices, which learns from the alpha set here that the key's
    // pixels are transparent.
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
    // The size must match exactly: StripOfFrames copies by these constants and does not look at
    // the size of what it is given.
    if (image.width != width || image.height != AnimationFrameHeight) {
        return Fail(reason, path + ": the picture is " + Size(image.width, image.height) +
                                " pixels; the animation is " + std::to_string(AnimationFrames) +
                                " frames of " + Size(AnimationFrameWidth, AnimationFrameHeight) +
                                " side by side (" + Size(width, AnimationFrameHeight) + ")");
    }
    return ToPaletteIndices(image, path, palette, AnimationKey, mapped, reason);
}

// In the picture a row runs through all ten frames; in the strip each frame's rows follow one
// another. With frames 51 wide a picture row is 510 pixels, so row 2 of frame 1 is read from 2 *
// 510 + 51 = 1071 and written 2 * 51 = 102 bytes into frame 1.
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
    // Each program adds its name to fits or a phrase to refusals. An empty fits refuses the
    // import; when both have text, the map is imported with a single warning that holds the two.
    std::string fits, refusals;
    for (const ProgramDescription& program : Programs) {
        std::string why;
        const MapTiles needed = LeastMapForScreen(tiles, program.frameWidth, program.frameHeight);
        if (CheckMapAgainstTiles(map, tiles, program.frameWidth, program.frameHeight, &why)) {
            fits += std::string(fits.empty() ? "" : " and ") + program.name;
            continue;
        }
        refusals += refusals.empty() ? "" : "; ";
        // A map that is too small gets the size it would need; for any other refusal the check's
        // own words in why are passed on.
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
        // The decoders hand out raw pointers that have to be released here, so every return after
        // a successful decode releases what is held.
        ReleaseTileSet(tiles);
        return Fail(reason, CannotLoad(TileMapFile, why));
    }
    // The result is kept in a variable so that both objects can be released before returning,
    // whether the map passed or not.
    const bool passed = JudgeMapSize(*map, *tiles, mapPath, warnings, reason);
    ReleaseTileMap(map);
    ReleaseTileSet(tiles);
    return passed;
}

}  // namespace

bool ReadTiledMapFile(const std::string& path, TiledMap* map, std::string* reason) {
    std::string text;
    if (!ReadInputText(path, &text, reason)) return false;
    // External tile sets go through ReadInputText as the map does, so an InputReadLog records
    // their paths too.
    const ReadTileSetFile readTileSet = [](const std::string& tileSetPath, std::string* tileSet,
                                           std::string* why) {
        return ReadInputText(tileSetPath, tileSet, why);
    };
    bool json = EndsWith(path, ".tmj") || EndsWith(path, ".json");
    if (!json && !EndsWith(path, ".tmx")) {
        // Reached only when the ending decides nothing. A JSON map is an object, so its first
        // character after white space is '{'; a text that is empty or all white space is left to
        // the TMX reader.
        const size_t first = text.find_first_not_of(" \t\r\n");
        json = first != std::string::npos && text[first] == '{';
    }
    return json ? ReadTiledMap(ReadTmjDocument, text, path, readTileSet, map, reason)
                : ReadTiledMap(ReadTmxDocument, text, path, readTileSet, map, reason);
}

// scene is filled step by step, so after a failure it may hold some of the files and must not be
// used. warnings gains lines only when the import succeeds.
bool ImportScene(const ImportSources& sources, ImportedScene* scene,
                 std::vector<std::string>* warnings, std::string* reason) {
    TiledMap map;
    if (!ReadTiledMapFile(sources.map, &map, reason)) return false;
    // Kept apart until the end, so that the notes about sheets come after the lines about map size
    // and layers.
    std::vector<std::string> notes;
    ScenePalette palette;
    // Tiles are opaque and never wait; what they use is not free for sprites.
    std::vector<bool> inUse;
    {
        // The block frees the tile pictures before the sprites are read. sheet refers into tiles,
        // so it must not be used outside.
        TileSources tiles;
        if (!ReadTileSources(map, sources.map, &tiles, &notes, reason)) return false;
        std::string sheetPath;
        const Picture& sheet = FirstTilePicture(tiles, &sheetPath);
        if (!ChoosePalette(sources, sheetPath, sheet, &palette, reason) ||
            !BuildTileFiles(&map, sources.map, tiles, palette,
                            &FileOf(scene, DataSetFile::TileSet),
                            &FileOf(scene, DataSetFile::TileMap), &inUse, reason)) {
            return false;
        }
    }
    Picture sweeping, corner;
    MappedPicture sweepingMap, cornerMap, animationMap;
    // The order is needed: GiveFreeEntries must see all three mapped pictures to know which
    // entries are free. It may then change palette colours, so nothing that holds the palette is
    // encoded before it.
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
    // Both texts end with an open quotation mark, which the layer's name and a closing one
    // complete below.
    const std::string taken = map.layerHidden
                                  ? "no tile layer is visible, so the map is the first, \""
                                  : "the map is the first visible tile layer, \"";
    // When layers were ignored, the lines below already say that no layer is visible; this one
    // covers a map with nothing else to report.
    if (map.layerHidden && map.ignoredLayers.empty()) {
        warnings->push_back(sources.map + ": " + taken + map.layerName + "\"");
    }
    for (const std::string& layer : map.ignoredLayers) {
        warnings->push_back(sources.map + ": layer " + layer + " ignored; " + taken +
                            map.layerName + "\"");
    }
    warnings->insert(warnings->end(), map.dropped.begin(), map.dropped.end());
    warnings->insert(warnings->end(), notes.begin(), notes.end());
    return true;
}
