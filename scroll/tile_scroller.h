#pragma once
// The ring-buffer tile scroller. See tile_scroller.cpp for the ring's layout,
// its invariants and what a move costs.

#include <cstdint>

struct TileScroller {
    // Yields null when the ring cannot be allocated. The map must be at least
    // columns x rows tiles; map and tiles are borrowed and must outlive it.
    static TileScroller* Create(int32_t screenWidth, int32_t screenHeight,
                                const int16_t* const* mapRows, const uint8_t* tiles,
                                uint8_t widthShift, uint8_t heightShift);
    ~TileScroller();
    TileScroller(const TileScroller&) = delete;
    TileScroller& operator=(const TileScroller&) = delete;

    // x, y >= 0: the map pixel at the view's top-left corner. Restarts the row
    // sequence at the view's top row.
    void ScrollTo(int32_t x, int32_t y);

    // The next screen row of the view: screenWidth readable bytes, valid and
    // unchanged until the next ScrollTo.
    const uint8_t* TakeViewRow();

    void StreamColumn(int32_t column, int32_t topRow);
    void StreamRow(int32_t leftColumn, int32_t row);
    void PlaceTile(int32_t column, int32_t row);

    int32_t tileWidth;
    int32_t tileHeight;
    int32_t stride;       // bytes per ring line, columns * tileWidth
    int32_t ringHeight;   // ring lines, rows * tileHeight
    int32_t firstColumn;  // map column of the leftmost loaded tile column
    int32_t firstRow;     // map row of the topmost loaded tile row
    int32_t viewOffset;   // ring offset of the next row TakeViewRow hands out
    int32_t widthShift;
    int32_t heightShift;
    int32_t columns;      // ceil(screenWidth / tileWidth) + 1
    int32_t rows;         // ceil(screenHeight / tileHeight) + 1
    int32_t ringSize;     // stride * ringHeight
    uint8_t* ring;        // ringSize bytes of ring, then stride bytes of tail
    const uint8_t* tiles;
    const int16_t* const* mapRows;

    int64_t tilesPlaced;  // PlaceTile calls since construction, for tests and benchmarks

private:
    TileScroller() = default;
};
