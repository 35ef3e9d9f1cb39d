/*
 * Turns a stored tile map, four bytes of width and height and then two bytes a cell, into one heap
 * block, and can measure or free the result. Both entry points pass the same reader to the shared
 * file or memory decoder, so the checks are the same wherever the bytes come from. Header, row
 * table and cells lie in that order in the block, so the map is released with a single free.
 */
#include <cstdlib>
#include <cstring>
#include <new>

#include "assets/byte_reader.h"
#include "assets/data_files.h"

static_assert(sizeof(TileMap) % alignof(int16_t*) == 0,
              "the row table follows the header and must be pointer-aligned");

namespace {

constexpr int64_t TileMapHeaderBytes = 4;
constexpr int64_t CellBytes = 2;

TileMap* ReadTileMap(ByteReader* in) {
    if (!Announce(in, TileMapHeaderBytes)) {
        return nullptr;
    }
    const int16_t width = ReadI16(in);
    const int16_t height = ReadI16(in);
    if (in->failed) {
        return nullptr;
    }
    if (width <= 0) {
        FailReading(in, "map width " + std::to_string(width) + " is not positive");
        return nullptr;
    }
    if (height <= 0) {
        FailReading(in, "map height " + std::to_string(height) + " is not positive");
        return nullptr;
    }
    // Kept in 64 bits: 32767 x 32767 cells take 2147352578 bytes, and the row table and header
    // then carry the block past 2^31.
    const int64_t cellCount = int64_t{width} * height;
    // The total counts the header again: a 3 x 2 map announces 4 + 12 = 16 bytes, not the 12 still
    // to be read.
    if (!Announce(in, TileMapHeaderBytes + CellBytes * cellCount)) {
        return nullptr;
    }
    const int64_t rowTableBytes = int64_t{height} * int64_t{sizeof(int16_t*)};
    auto* block = static_cast<uint8_t*>(
        AllocateBlock(in, int64_t{sizeof(TileMap)} + rowTableBytes + CellBytes * cellCount));
    if (block == nullptr) {
        return nullptr;
    }
    auto* rows = reinterpret_cast<int16_t**>(block + sizeof(TileMap));
    auto* map = new (block) TileMap{width, height, rows};
    auto* cells = reinterpret_cast<int16_t*>(block + sizeof(TileMap) + rowTableBytes);
    for (int32_t r = 0; r < height; ++r) {
        map->rows[r] = cells + int64_t{r} * width;
    }
    // The stored bytes land where their cells go and are turned into values
    // in place, each cell's two bytes read before its value is written.
    auto* stored = reinterpret_cast<uint8_t*>(cells);
    if (!ReadBytes(in, stored, CellBytes * cellCount)) {
        // The map has not been handed to a caller yet, so a failed read must free it here.
        std::free(block);
        return nullptr;
    }
    for (int64_t i = 0; i < cellCount; ++i) {
        const int16_t cell = LittleEndianI16(stored + CellBytes * i);
        std::memcpy(stored + CellBytes * i, &cell, sizeof cell);
    }
    return map;
}

}  // namespace

TileMap* LoadTileMap(const char* fileName, std::string* reason) {
    return DecodeFile(fileName, reason, ReadTileMap);
}

TileMap* DecodeTileMap(const uint8_t* bytes, size_t size, std::string* reason) {
    return DecodeMemory(bytes, size, reason, ReadTileMap);
}

// The range starts inverted, so the first cell sets both ends, which is why the two tests are
// independent. A map without cells would keep the inverted range; the reader refuses such sizes.
CellRange TileMapCellRange(const TileMap& map) {
    CellRange range{INT16_MAX, INT16_MIN};
    for (int32_t r = 0; r < map.height; ++r) {
        const int16_t* row = map.rows[r];
        for (int32_t c = 0; c < map.width; ++c) {
            if (row[c] < range.smallest) {
                range.smallest = row[c];
            }
            if (row[c] > range.largest) {
                range.largest = row[c];
            }
        }
    }
    return range;
}

int64_t TileMapFileBytes(const TileMap& tileMap) {
    return TileMapHeaderBytes + CellBytes * int64_t{tileMap.width} * tileMap.height;
}

void ReleaseTileMap(TileMap* tileMap) { std::free(tileMap); }
