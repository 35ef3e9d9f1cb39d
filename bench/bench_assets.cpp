/*
 * Loads the default data set, encodes its sprites, and builds two plain pictures beside them: the
 * sweeping sprite mirrored and the whole map. The order matters: sprites are encoded from bitmaps
 * already loaded, and the map is checked against the tiles before its cells are used to paint the
 * picture. The object owns what it holds, and the PlainPicture values it returns point into that
 * storage, so they must not outlive it.
 */
#include "bench/bench_assets.h"

#include <algorithm>

#include "app/frame_driver.h"
#include "app/map_checks.h"
#include "app/scene_load.h"
#include "programs/program_table.h"

namespace {

std::string PathOf(const std::string& directory, const char* fileName) {
    return directory + "/" + fileName;
}

// A reader may leave why empty; a general phrase then stands in for it.
bool Fail(std::string* reason, const char* fileName, const std::string& why) {
    *reason = CannotLoad(fileName, why.empty() ? std::string("the file cannot be used") : why);
    return false;
}

}  // namespace

// Each asset is stored in the object as soon as it is loaded. An early return therefore destroys a
// half-filled object, whose destructor releases what was loaded; the fields not yet reached are
// still null.
std::unique_ptr<BenchAssets> BenchAssets::Load(const std::string& directory, std::string* reason) {
    std::unique_ptr<BenchAssets> assets(new BenchAssets);
    BenchAssets& a = *assets;
    std::string why;
    if ((a.sweeping = LoadBitmap8(PathOf(directory, SweepingSpriteFile).c_str(), &why)) ==
        nullptr) {
        Fail(reason, SweepingSpriteFile, why);
        return nullptr;
    }
    if ((a.corner = LoadBitmap8(PathOf(directory, CornerSpriteFile).c_str(), &why)) == nullptr) {
        Fail(reason, CornerSpriteFile, why);
        return nullptr;
    }
    if ((a.strip = LoadAnimationStrip(PathOf(directory, AnimationFile).c_str(), &why)) == nullptr) {
        Fail(reason, AnimationFile, why);
        return nullptr;
    }
    if ((a.palette = LoadPalette(PathOf(directory, PaletteFile).c_str(), &why)) == nullptr) {
        Fail(reason, PaletteFile, why);
        return nullptr;
    }
    if ((a.tileSet = LoadTileSet(PathOf(directory, TileSetFile).c_str(), &why)) == nullptr) {
        Fail(reason, TileSetFile, why);
        return nullptr;
    }
    if ((a.tileMap = LoadTileMap(PathOf(directory, TileMapFile).c_str(), &why)) == nullptr) {
        Fail(reason, TileMapFile, why);
        return nullptr;
    }
    // The largest screen measured: the frame driver's own check, so that every
    // view the benchmarks ask for lies inside the map.
    if (!CheckMapAgainstTiles(*a.tileMap, *a.tileSet, LargestFrameWidth, LargestFrameHeight, &why)) {
        Fail(reason, TileMapFile, why);
        return nullptr;
    }

    const Bitmap8& sweeping = *a.sweeping;
    a.plainSprite =
        EncodeSprite(sweeping.pixels, sweeping.width, sweeping.height, SweepingSpriteKey);
    a.mirroredSprite =
        EncodeSpriteMirrored(sweeping.pixels, sweeping.width, sweeping.height, SweepingSpriteKey);
    a.cornerSprite =
        EncodeSprite(a.corner->pixels, a.corner->width, a.corner->height, CornerSpriteKey);
    // Failures are gathered and tested once after the loop. Sprites that did encode are already in
    // the object and are released with it.
    bool encoded = a.plainSprite && a.mirroredSprite && a.cornerSprite;
    for (int32_t i = 0; i < AnimationFrames; ++i) {
        a.frameSprites[i] = EncodeSprite(a.strip->frames[i], AnimationFrameWidth,
                                         AnimationFrameHeight, AnimationKey);
        encoded = encoded && a.frameSprites[i] != nullptr;
    }
    if (!encoded) {
        *reason = "cannot encode the sprites";
        return nullptr;
    }

    a.mirroredPixels.resize(static_cast<size_t>(sweeping.width) * sweeping.height);
    for (int32_t y = 0; y < sweeping.height; ++y) {
        const uint8_t* from = sweeping.pixels + static_cast<size_t>(y) * sweeping.width;
        // A row 1 2 3 becomes 3 2 1. Colours are unchanged, so the same key still marks the
        // transparent pixels.
        std::reverse_copy(from, from + sweeping.width,
                          a.mirroredPixels.begin() + static_cast<ptrdiff_t>(y) * sweeping.width);
    }

    const TileSet& tiles = *a.tileSet;
    const int32_t tileWidth = 1 << tiles.widthShift;
    const int32_t tileHeight = 1 << tiles.heightShift;
    a.mapPixelWidth = a.tileMap->width * tileWidth;
    a.mapPixelHeight = a.tileMap->height * tileHeight;
    a.mapPicture.resize(static_cast<size_t>(a.mapPixelWidth) * a.mapPixelHeight);
    for (int32_t py = 0; py < a.mapPixelHeight; ++py) {
        const int16_t* cells = a.tileMap->rows[py >> tiles.heightShift];
        uint8_t* line = a.mapPicture.data() + static_cast<size_t>(py) * a.mapPixelWidth;
        for (int32_t column = 0; column < a.tileMap->width; ++column) {
            // With shifts 4 and 4, cell 3 starts at byte 3 << 8 = 768. The cell must be a valid
            // tile number: the cast would turn a negative one into a huge offset.
            const uint8_t* tile = tiles.pixels + (static_cast<size_t>(cells[column])
                                                  << (tiles.widthShift + tiles.heightShift));
            std::copy_n(tile + (py & (tileHeight - 1)) * tileWidth, tileWidth,
                        line + static_cast<size_t>(column) * tileWidth);
        }
    }
    return assets;
}

// Also runs for an object that Load gave up on, so some of these pointers may be null.
BenchAssets::~BenchAssets() {
    ReleaseBitmap8(sweeping);
    ReleaseBitmap8(corner);
    ReleaseAnimationStrip(strip);
    ReleasePalette(palette);
    ReleaseTileSet(tileSet);
    ReleaseTileMap(tileMap);
    ReleaseSprite(plainSprite);
    ReleaseSprite(mirroredSprite);
    ReleaseSprite(cornerSprite);
    for (RleSprite* sprite : frameSprites) ReleaseSprite(sprite);
}

PlainPicture BenchAssets::PlainSweeping() const {
    return {sweeping->width, sweeping->height, sweeping->pixels, SweepingSpriteKey};
}

// Pairs the flipped copy with the original's size and key, so it can be compared with the encoded
// mirroredSprite.
PlainPicture BenchAssets::MirroredSweeping() const {
    return {sweeping->width, sweeping->height, mirroredPixels.data(), SweepingSpriteKey};
}

PlainPicture BenchAssets::Corner() const {
    return {corner->width, corner->height, corner->pixels, CornerSpriteKey};
}

// Shares its pixels with FrameSprite; the key of -1 makes the animation's key colour draw like the
// others. frame must lie in 0 to AnimationFrames - 1, which is not checked.
PlainPicture BenchAssets::RawFrame(int32_t frame) const {
    return {AnimationFrameWidth, AnimationFrameHeight, strip->frames[frame], -1};
}

PlainPicture BenchAssets::FrameSprite(int32_t frame) const {
    return {AnimationFrameWidth, AnimationFrameHeight, strip->frames[frame], AnimationKey};
}
