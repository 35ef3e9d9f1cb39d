// The tile map reader: file and memory agree, and an accepted map holds every
// cell as stored, its rows width cells apart, and the true cell range.

#include <string>

#include "assets/data_files.h"
#include "fuzz/fuzz_input.h"

// Feeds one input to LoadTileMap and DecodeTileMap, requires matching verdicts and reasons, then
// checks each accepted map against the raw bytes. The input is read as two 16-bit sizes followed
// by row after row of 16-bit cells. The walk over the cells also gathers their extremes, which
// TileMapCellRange must reproduce.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string fileReason;
    std::string memoryReason;
    TileMap* fromFile = LoadTileMap(FuzzInputFile(data, size), &fileReason);
    TileMap* fromMemory = DecodeTileMap(data, size, &memoryReason);
    FuzzCheck((fromFile == nullptr) == (fromMemory == nullptr), "file and memory disagree");
    FuzzCheck(fileReason == memoryReason, "file and memory give different reasons");
    FuzzCheck((fromFile == nullptr) != fileReason.empty(), "a rejection without a reason");
    for (TileMap* map : {fromFile, fromMemory}) {
        if (map == nullptr) {
            continue;
        }
        FuzzCheck(size >= 4 && map->width == FuzzI16(data) && map->height == FuzzI16(data + 2),
                  "size differs from the file");
        FuzzCheck(map->width > 0 && map->height > 0, "an empty map accepted");
        // A map of 3 x 2 cells needs 4 + 2 * 6 = 16 bytes; trailing bytes are allowed. This comes
        // before the loops, which read the input at every cell's offset.
        FuzzCheck(4 + 2 * uint64_t(map->width) * uint64_t(map->height) <= size,
                  "cells beyond the file");
        int16_t smallest = INT16_MAX;
        int16_t largest = INT16_MIN;
        for (int32_t r = 0; r < map->height; ++r) {
            FuzzCheck(map->rows[r] == map->rows[0] + r * map->width, "row pointer");
            for (int32_t c = 0; c < map->width; ++c) {
                // Row 1, column 2 of a map 3 cells wide is cell 5, at byte 4 + 2 * 5 = 14.
                const int16_t stored = FuzzI16(data + 4 + 2 * (int64_t{r} * map->width + c));
                FuzzCheck(map->rows[r][c] == stored, "a cell differs from the file");
                smallest = stored < smallest ? stored : smallest;
                largest = stored > largest ? stored : largest;
            }
        }
        const CellRange range = TileMapCellRange(*map);
        FuzzCheck(range.smallest == smallest && range.largest == largest, "cell range");
    }
    ReleaseTileMap(fromFile);
    ReleaseTileMap(fromMemory);
    return 0;
}
