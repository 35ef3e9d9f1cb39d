#pragma once
// Maps and tile sets for the scroller's tests, and the plain reference they are
// checked against: map pixels read straight from the cells and the tiles.

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "scroll/tile_scroller.h"

inline int32_t UniformInt(std::mt19937& random, int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
}

// Exactly `count` tiles in their own heap block, so that a read of tile `count`
// (the index the tests put in cells the scroller must not read) runs off the
// block, which the sanitizer build reports.
struct TestTiles {
    uint8_t widthShift;
    uint8_t heightShift;
    int32_t count;
    size_t tileBytes;
    std::unique_ptr<uint8_t[]> pixels;

    const uint8_t* Tile(int32_t index) const { return pixels.get() + index * tileBytes; }
};

// Pixel i of the whole set is `i` mod 256 when `distinct`, so small sets have
// no two equal pixels; random otherwise.
inline TestTiles MakeTiles(std::mt19937& random, uint8_t widthShift, uint8_t heightShift,
                           int32_t count, bool distinct = false) {
    TestTiles tiles{widthShift, heightShift, count, size_t{1} << (widthShift + heightShift), {}};
    const size_t bytes = tiles.tileBytes * static_cast<size_t>(count);
    tiles.pixels.reset(new uint8_t[bytes]);
    for (size_t i = 0; i < bytes; ++i) {
        tiles.pixels[i] = static_cast<uint8_t>(distinct ? i : random() & 0xFF);
    }
    return tiles;
}

// Cells row after row, and the row table the scroller borrows. A copy gets a
// row table of its own.
struct TestMap {
    int32_t width;
    int32_t height;
    std::vector<int16_t> cells;
    std::vector<const int16_t*> rowTable;

    TestMap(int32_t widthInTiles, int32_t heightInTiles)
        : width(widthInTiles), height(heightInTiles),
          cells(static_cast<size_t>(widthInTiles) * heightInTiles) {
        LinkRows();
    }
    TestMap(const TestMap& other) : width(other.width), height(other.height), cells(other.cells) {
        LinkRows();
    }
    TestMap& operator=(const TestMap&) = delete;

    int16_t& Cell(int32_t column, int32_t row) {
        return cells[static_cast<size_t>(row) * width + column];
    }
    int16_t Cell(int32_t column, int32_t row) const {
        return cells[static_cast<size_t>(row) * width + column];
    }
    const int16_t* const* Rows() const { return rowTable.data(); }

private:
    void LinkRows() {
        rowTable.resize(static_cast<size_t>(height));
        for (int32_t r = 0; r < height; ++r) rowTable[r] = cells.data() + static_cast<size_t>(r) * width;
    }
};

inline TestMap MakeMap(std::mt19937& random, int32_t width, int32_t height, int32_t tileCount) {
    TestMap map(width, height);
    for (int16_t& cell : map.cells) cell = static_cast<int16_t>(UniformInt(random, 0, tileCount - 1));
    return map;
}

inline uint8_t MapPixel(const TestMap& map, const TestTiles& tiles, int32_t px, int32_t py) {
    const int32_t tileWidth = 1 << tiles.widthShift;
    const int32_t tileHeight = 1 << tiles.heightShift;
    const uint8_t* tile = tiles.Tile(map.Cell(px >> tiles.widthShift, py >> tiles.heightShift));
    return tile[(py & (tileHeight - 1)) * tileWidth + (px & (tileWidth - 1))];
}

// Takes `screenHeight` rows after ScrollTo(x, y) and compares each with map
// pixels x .. x + screenWidth - 1 of its map line. Empty when all match.
inline std::string ViewMismatch(TileScroller& scroller, const TestMap& map, const TestTiles& tiles,
                                int32_t x, int32_t y, int32_t screenWidth, int32_t screenHeight) {
    std::vector<uint8_t> expected(static_cast<size_t>(screenWidth));
    for (int32_t i = 0; i < screenHeight; ++i) {
        const uint8_t* row = scroller.TakeViewRow();
        for (int32_t j = 0; j < screenWidth; ++j) expected[j] = MapPixel(map, tiles, x + j, y + i);
        if (std::memcmp(row, expected.data(), expected.size()) == 0) continue;
        int32_t j = 0;
        while (row[j] == expected[j]) ++j;
        std::ostringstream text;
        text << "screen row " << i << " (map line " << y + i << ", ring offset "
             << row - scroller.ring << "), pixel " << j << ": got " << int{row[j]}
             << ", the map has " << int{expected[j]};
        return text.str();
    }
    return {};
}

// Every pixel of the loaded window at (px + py * stride) mod ringSize, and the
// tail equal to ring line 0. Empty when the ring holds exactly that.
inline std::string WindowMismatch(const TileScroller& scroller, const TestMap& map,
                                  const TestTiles& tiles) {
    const int32_t left = scroller.firstColumn * scroller.tileWidth;
    const int32_t top = scroller.firstRow * scroller.tileHeight;
    for (int32_t py = top; py < top + scroller.ringHeight; ++py) {
        for (int32_t px = left; px < left + scroller.stride; ++px) {
            const int64_t offset = (int64_t{px} + int64_t{py} * scroller.stride) % scroller.ringSize;
            const uint8_t expected = MapPixel(map, tiles, px, py);
            if (scroller.ring[offset] != expected) {
                std::ostringstream text;
                text << "map pixel (" << px << ", " << py << ") at ring offset " << offset
                     << ": got " << int{scroller.ring[offset]} << ", the map has "
                     << int{expected};
                return text.str();
            }
        }
    }
    for (int32_t j = 0; j < scroller.stride; ++j) {
        if (scroller.ring[scroller.ringSize + j] != scroller.ring[j]) {
            return "tail byte " + std::to_string(j) + " differs from ring line 0";
        }
    }
    return {};
}
