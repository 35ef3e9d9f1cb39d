#pragma once
// Readers of the four raw data files. All multi-byte values are little-endian.
// Each reader yields its record or null; then, if reason is given, it receives
// why, in words the programs print after the file's name.

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int32_t PaletteBytes = 768;
constexpr int32_t AnimationFrames = 10;
constexpr int32_t AnimationFrameWidth = 51;
constexpr int32_t AnimationFrameHeight = 62;
constexpr int32_t AnimationFrameBytes = AnimationFrameWidth * AnimationFrameHeight;  // 3162

// One heap block: this header, then the tiles.
struct TileSet {
    uint8_t widthShift;   // tiles are 1 << widthShift pixels wide
    uint8_t heightShift;  // and 1 << heightShift lines high
    int16_t count;
    uint8_t* pixels;      // count tiles, each stored line by line
};

// One heap block: this header, then height row pointers, then the cells.
struct TileMap {
    int16_t width;    // in tiles
    int16_t height;
    int16_t** rows;   // rows[r][c]: tile index at map column c of map row r
};

// Ten frames, each its own block of AnimationFrameBytes, released one by one.
struct AnimationStrip {
    uint8_t* frames[AnimationFrames];
};

// Each reader reads its file front to back once, and checks that the file holds
// what its header announces before it allocates. It rejects, with the reason:
// - a file shorter than announced: "file ends after N of M bytes" (a palette
//   holds PaletteBytes, an animation strip AnimationFrames frames);
// - a tile count, map width or map height of 0 or below;
// - tiles that do not fit 32-bit offsets: count x 2^(widthShift + heightShift)
//   must stay below 2^31.
// A file longer than announced is read as far as announced. Cells are taken as
// stored: whether they name tiles of the set is for the caller to check
// (TileMapCellRange).
TileSet* LoadTileSet(const char* fileName, std::string* reason = nullptr);
TileMap* LoadTileMap(const char* fileName, std::string* reason = nullptr);
uint8_t* LoadPalette(const char* fileName, std::string* reason = nullptr);  // 768 bytes
AnimationStrip* LoadAnimationStrip(const char* fileName, std::string* reason = nullptr);

// The same from bytes in memory (importers, fuzzing): the same checks and the
// same reasons, less those of opening a file.
TileSet* DecodeTileSet(const uint8_t* bytes, size_t size, std::string* reason = nullptr);
TileMap* DecodeTileMap(const uint8_t* bytes, size_t size, std::string* reason = nullptr);
uint8_t* DecodePalette(const uint8_t* bytes, size_t size, std::string* reason = nullptr);
AnimationStrip* DecodeAnimationStrip(const uint8_t* bytes, size_t size,
                                     std::string* reason = nullptr);

// The smallest and largest cell of a map, for the checks that need the tile set.
// A map without cells gives smallest INT16_MAX and largest INT16_MIN, so that
// any range check passes it.
struct CellRange {
    int16_t smallest;
    int16_t largest;
};
CellRange TileMapCellRange(const TileMap& map);

// The bytes a record's file announces, header included: what a reader reads.
// Bytes beyond these are ignored (demo-assets check warns of them).
int64_t TileSetFileBytes(const TileSet& tileSet);
int64_t TileMapFileBytes(const TileMap& tileMap);

// Each release takes null as well.
void ReleaseTileSet(TileSet* tileSet);
void ReleaseTileMap(TileMap* tileMap);
void ReleasePalette(uint8_t* palette);
void ReleaseAnimationFrame(uint8_t* frame);
void ReleaseAnimationStrip(AnimationStrip* strip);  // the frames still held, then the record
