#pragma once
// The ring-buffer tile scroller. See tile_scroller.cpp for the ring's layout,
// its invariants and what a move costs.
//
// The scroller checks none of its inputs beyond Create's arguments; its caller
// (the frame driver) guarantees:
//   - the map is at least columns x rows tiles, and every window a ScrollTo
//     asks for lies inside it: (x >> widthShift) + columns <= map width and
//     (y >> heightShift) + rows <= map height, in tiles. Keeping the view within
//     [tileWidth, map pixel width - tileWidth - screenWidth] x
//     [tileHeight, map pixel height - tileHeight - screenHeight] meets this for
//     any map two tiles wider and higher than the screen;
//   - x >= 0 and y >= 0 in every ScrollTo;
//   - every map cell the scroller reads holds a tile index in [0, tile count),
//     so the tile lies inside the tile pixels. The cells read are those of the
//     tiles that enter the window: the first window at Create, then per
//     ScrollTo the new columns over the row window as it was and the new rows
//     over the new column window. Cells never read may hold anything;
//   - the map's row table, its cells and the tile pixels outlive the scroller
//     and do not change while it exists;
//   - the bytes behind the rows of a frame are still being read until the
//     display has presented it, so the next ScrollTo comes after Present.

#include <cstdint>

struct TileScroller {
    // The most bytes a ring and its tail may take: 256 MiB. The demo's screens
    // need 318 KB with 16 x 16 tiles and 4 MB with 1024 x 1024 ones, so any
    // data set a person would make fits many times over; tall or wide tiles
    // that would need more (1 x 2^20 pixels: 1.3 GB at 640 x 480, and a minute
    // of copying to start) are refused before anything is allocated.
    static constexpr int64_t MaxRingBytes = int64_t{256} << 20;

    // The bytes of ring and tail that Create allocates for a screen of
    // screenWidth x screenHeight (both > 0) and tiles of the given shifts
    // (<= 30 each): (columns * tileWidth) * (rows * tileHeight + 1). Saturates
    // at INT64_MAX; allocates nothing.
    static int64_t RingBytes(int32_t screenWidth, int32_t screenHeight, uint8_t widthShift,
                             uint8_t heightShift);

    // Computes the sizes, allocates the ring and loads the window of map
    // columns [0, columns) x rows [0, rows). Yields null when the ring cannot
    // be allocated, and for arguments no ring can serve: a screen size <= 0,
    // a null map or tile pointer, shifts above 30, or a ring and tail of more
    // than MaxRingBytes (which also keeps every offset within 32 bits). Map
    // and tiles are borrowed.
    static TileScroller* Create(int32_t screenWidth, int32_t screenHeight,
                                const int16_t* const* mapRows, const uint8_t* tiles,
                                uint8_t widthShift, uint8_t heightShift);
    ~TileScroller();  // releases the ring
    TileScroller(const TileScroller&) = delete;
    TileScroller& operator=(const TileScroller&) = delete;

    // Called once per frame, before the first TakeViewRow, with the map pixel
    // at the view's top-left corner (x, y >= 0). Streams in the tiles that
    // enter the window (none for a move within the current tiles) and restarts
    // the row sequence at the view's top row.
    void ScrollTo(int32_t x, int32_t y);

    // The next screen row of the view, map line y + i for the i-th call since
    // ScrollTo: screenWidth readable bytes holding map pixels x .. x +
    // screenWidth - 1 of that line, valid and unchanged until the next
    // ScrollTo. Never copies; ringHeight calls bring the sequence back to where
    // it started.
    const uint8_t* TakeViewRow();

    // Internal steps of ScrollTo, public for tests and benchmarks; each places
    // tiles whose cells the caller guarantees as above.
    void StreamColumn(int32_t column, int32_t topRow);  // rows [topRow, topRow + rows)
    void StreamRow(int32_t leftColumn, int32_t row);    // columns [leftColumn, + columns)
    void PlaceTile(int32_t column, int32_t row);        // one tile, into its ring place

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

    int64_t tilesPlaced;  // PlaceTile calls, the first window's included; for tests and benchmarks

    // The last ScrollTo as the ring view shows it (scroll/ring_view.h): its
    // corner, and the window and tilesPlaced as it found them. After Create,
    // the first window as both, and the corner (0, 0).
    int32_t viewX;
    int32_t viewY;
    int32_t columnBefore;
    int32_t rowBefore;
    int64_t tilesPlacedBefore;

private:
    TileScroller() = default;
};

// Inline: the frame driver calls it once per screen row, and the call would
// cost more than the step.
inline const uint8_t* TileScroller::TakeViewRow() {
    const uint8_t* row = ring + viewOffset;
    viewOffset = viewOffset < ringSize - stride ? viewOffset + stride
                                                : viewOffset + stride - ringSize;
    return row;
}
