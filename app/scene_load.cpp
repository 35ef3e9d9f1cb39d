/*
 * Reads the scene's files one at a time into a LoadedScene and turns a refusal into the single
 * line the user sees. Each step names its task for the out-of-memory report, loads its file, then
 * encodes or checks what it read. What a step builds goes straight into the record, so a step that
 * fails halfway has nothing of the record's to undo; only the bitmaps are temporary and released
 * here. LoadTiles has to come before LoadMap for the map to be checked against the tiles.
 */
#include "app/scene_load.h"

#include "app/map_checks.h"
#include "assets/bitmap8.h"
#include "assets/data_files.h"
#include "base/out_of_memory.h"
#include "render/rle_sprite.h"
#include "render/span.h"
#include "scroll/tile_scroller.h"

namespace {

// Keeps the line from ending in a bare colon when a reader gives no reason.
std::string ReasonOrDefault(const std::string& reason) {
    return reason.empty() ? std::string("the file cannot be used") : reason;
}

// The encoders yield null only for a size a sprite cannot have (running out of
// memory ends the program instead); the readers' checks should leave none.
std::string CannotEncode(const std::string& what, int32_t width, int32_t height) {
    return "cannot encode " + what + " as a sprite: it is " + std::to_string(width) +
           " \u00d7 " + std::to_string(height) + " pixels; a sprite is at most " +
           std::to_string(MaxSpanCoordinate) + " pixels each way";
}

// 1.3 GB, 962 MB, 325 KB: binary units, as the limit is stated.
std::string SizeText(int64_t bytes) {
    constexpr int64_t KB = 1024;
    constexpr int64_t MB = KB * 1024;
    constexpr int64_t GB = MB * 1024;
    if (bytes >= GB) {
        // Cutting to whole megabytes first keeps the product with ten small. 1300 MB gives (13000
        // + 512) / 1024 = 13 tenths, written as 1.3 GB.
        const int64_t tenths = (bytes / (GB / 1024) * 10 + 512) / 1024;  // rounded to 0.1 GB
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " GB";
    }
    // Adding half a unit rounds to the nearest. The unit is chosen before rounding, so one byte
    // less than 1 GB reads 1024 MB.
    if (bytes >= MB) return std::to_string((bytes + MB / 2) / MB) + " MB";
    return std::to_string((bytes + KB / 2) / KB) + " KB";
}

// The ring depends only on the tiles' shape and the screen, so it is settled
// with the tile set, before the map is read or anything large allocated.
bool CheckRing(const TileSet& tiles, int32_t screenWidth, int32_t screenHeight,
               std::string* failure) {
    const int64_t ringBytes =
        TileScroller::RingBytes(screenWidth, screenHeight, tiles.widthShift, tiles.heightShift);
    // A ring of exactly the limit is accepted.
    if (ringBytes <= TileScroller::MaxRingBytes) return true;
    std::string need = SizeText(ringBytes);
    std::string limit = SizeText(TileScroller::MaxRingBytes);
    // Just above the limit both round alike: then the bytes tell them apart.
    if (need == limit) {
        // With the limit at 256 MB, a ring one byte larger also reads 256 MB; the line then says
        // 268435457 bytes against 268435456.
        need = std::to_string(ringBytes) + " bytes";
        limit = std::to_string(TileScroller::MaxRingBytes) + " bytes";
    }
    *failure = "cannot build the scroller: tiles of " +
               std::to_string(int64_t{1} << tiles.widthShift) + " \u00d7 " +
               std::to_string(int64_t{1} << tiles.heightShift) + " pixels need a ring of " +
               need + ", above the limit of " + limit;
    return false;
}

std::string Quoted(const char* fileName) { return std::string("\"") + fileName + "\""; }

}  // namespace

std::string CannotLoad(const char* fileName, const std::string& reason) {
    return "cannot load " + Quoted(fileName) + ": " + ReasonOrDefault(reason);
}

bool LoadSweepingSprites(LoadedScene& scene, const std::string& directory, std::string* failure) {
    const OutOfMemoryTask task("loading \"veltor.bmp\"");
    std::string reason;
    Bitmap8* bitmap = LoadBitmap8(DataFilePath(directory, SweepingSpriteFile).c_str(), &reason);
    if (bitmap == nullptr) {
        *failure = CannotLoad(SweepingSpriteFile, reason);
        return false;
    }
    // Both encodings are stored in the scene before either is tested, so if just one succeeds the
    // record still owns it and its destructor releases it.
    scene.plainSprite =
        EncodeSprite(bitmap->pixels, bitmap->width, bitmap->height, SweepingSpriteKey);
    scene.mirroredSprite =
        EncodeSpriteMirrored(bitmap->pixels, bitmap->width, bitmap->height, SweepingSpriteKey);
    const bool encoded = scene.plainSprite != nullptr && scene.mirroredSprite != nullptr;
    if (!encoded)
        *failure = CannotEncode(Quoted(SweepingSpriteFile), bitmap->width, bitmap->height);
    // Released only now because the failure line above still reads the bitmap's width and height.
    // This is the one release for both outcomes.
    ReleaseBitmap8(bitmap);
    return encoded;
}

bool LoadCornerSprite(LoadedScene& scene, const std::string& directory, std::string* failure) {
    const OutOfMemoryTask task("loading \"korea.bmp\"");
    std::string reason;
    Bitmap8* bitmap = LoadBitmap8(DataFilePath(directory, CornerSpriteFile).c_str(), &reason);
    if (bitmap == nullptr) {
        *failure = CannotLoad(CornerSpriteFile, reason);
        return false;
    }
    scene.cornerSprite =
        EncodeSprite(bitmap->pixels, bitmap->width, bitmap->height, CornerSpriteKey);
    const bool encoded = scene.cornerSprite != nullptr;
    if (!encoded) *failure = CannotEncode(Quoted(CornerSpriteFile), bitmap->width, bitmap->height);
    // The sprite outlives the bitmap, so it must not point into the bitmap's pixels.
    ReleaseBitmap8(bitmap);
    return encoded;
}

bool LoadAnimation(LoadedScene& scene, const std::string& directory, std::string* failure) {
    const OutOfMemoryTask task("loading \"rimbo.bin\"");
    std::string reason;
    // The raw frames stay in the scene beside the sprites encoded from them, and the record's
    // destructor releases both.
    scene.rawFrames = LoadAnimationStrip(DataFilePath(directory, AnimationFile).c_str(), &reason);
    if (scene.rawFrames == nullptr) {
        *failure = CannotLoad(AnimationFile, reason);
        return false;
    }
    for (int32_t i = 0; i < AnimationFrames; ++i) {
        // If frame 3 fails, sprites 0 to 2 stay in the record and the later entries keep the null
        // they started with.
        scene.frameSprites[i] = EncodeSprite(scene.rawFrames->frames[i], AnimationFrameWidth,
                                             AnimationFrameHeight, AnimationKey);
        if (scene.frameSprites[i] == nullptr) {
            *failure = CannotEncode("frame " + std::to_string(i) + " of " + Quoted(AnimationFile),
                                    AnimationFrameWidth, AnimationFrameHeight);
            return false;
        }
    }
    return true;
}

bool LoadScenePalette(LoadedScene& scene, const std::string& directory, std::string* failure) {
    const OutOfMemoryTask task("loading \"palette.bin\"");
    std::string reason;
    scene.palette = LoadPalette(DataFilePath(directory, PaletteFile).c_str(), &reason);
    // A null palette is the only failure here; nothing is checked after the read.
    if (scene.palette == nullptr) *failure = CannotLoad(PaletteFile, reason);
    return scene.palette != nullptr;
}

bool LoadTiles(LoadedScene& scene, const std::string& directory, int32_t screenWidth,
               int32_t screenHeight, std::string* failure) {
    const OutOfMemoryTask task("loading \"tile.bin\"");
    std::string reason;
    scene.tileSet = LoadTileSet(DataFilePath(directory, TileSetFile).c_str(), &reason);
    if (scene.tileSet == nullptr) {
        *failure = CannotLoad(TileSetFile, reason);
        return false;
    }
    // A ring above the limit fails the step but leaves the tile set in place, so LoadMap on the
    // same record can still check the map against it.
    return CheckRing(*scene.tileSet, screenWidth, screenHeight, failure);
}

bool LoadMap(LoadedScene& scene, const std::string& directory, int32_t screenWidth,
             int32_t screenHeight, std::string* failure) {
    const OutOfMemoryTask task("loading \"map.bin\"");
    std::string reason;
    scene.tileMap = LoadTileMap(DataFilePath(directory, TileMapFile).c_str(), &reason);
    if (scene.tileMap == nullptr) {
        *failure = CannotLoad(TileMapFile, reason);
        return false;
    }
    // A map that was read well but does not suit the tiles or the screen is reported as a failed
    // load too, with the check's reason. With 32 × 32 tiles on a 640 × 480 screen the least map is
    // 640 / 32 + 2 = 22 by 480 / 32 + 2 = 17 tiles, so one of 21 × 17 is refused.
    if (scene.tileSet != nullptr &&
        !CheckMapAgainstTiles(*scene.tileMap, *scene.tileSet, screenWidth, screenHeight, &reason)) {
        *failure = CannotLoad(TileMapFile, reason);
        return false;
    }
    return true;
}
