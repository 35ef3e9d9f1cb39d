#pragma once
// The six files of a data set, in the order the frame driver loads them: their
// names, and the key colours of the three pictures whose pixels of that index
// are transparent. Everything that names a file of the set takes it from here.

#include <cstdint>

enum class DataSetFile : int { SweepingSprite, CornerSprite, Animation, Palette, TileSet, TileMap };
constexpr int DataSetFileCount = 6;

constexpr const char* SweepingSpriteFile = "veltor.bmp";  // drawn plain and mirrored
constexpr const char* CornerSpriteFile = "korea.bmp";
constexpr const char* AnimationFile = "rimbo.bin";        // the ten frames
constexpr const char* PaletteFile = "palette.bin";
constexpr const char* TileSetFile = "tile.bin";
constexpr const char* TileMapFile = "map.bin";

// Indexed by DataSetFile.
inline constexpr const char* DataSetFileNames[DataSetFileCount] = {
    SweepingSpriteFile, CornerSpriteFile, AnimationFile, PaletteFile, TileSetFile, TileMapFile};

constexpr int DataSetIndex(DataSetFile file) { return static_cast<int>(file); }
constexpr const char* DataSetFileName(DataSetFile file) { return DataSetFileNames[DataSetIndex(file)]; }

constexpr uint8_t SweepingSpriteKey = 253;
constexpr uint8_t CornerSpriteKey = 254;
constexpr uint8_t AnimationKey = 0;
