// The ring holds a window of map tiles, `columns` x `rows`, one column and one
// row more than the screen needs, as `ringHeight` lines of `stride` bytes, and
// a tail of one more line:
//
//   ring offset of map pixel (px, py) = (px + py * stride) mod ringSize
//
//   0                                     stride
//   +-------------------------------------+
//   | line 0                              |   the window is exactly stride
//   | line 1                              |   pixels wide and ringHeight lines
//   |  ...                                |   high, so it fills every byte of
//   | line ringHeight - 1                 |   the ring proper once
//   +-------------------------------------+ ringSize
//   | tail: a copy of line 0              |
//   +-------------------------------------+ ringSize + stride
//
// Invariants, after Create and after every ScrollTo:
//   - every tile of map columns [firstColumn, firstColumn + columns) x rows
//     [firstRow, firstRow + rows) is at its offset above;
//   - pixels of a map line are consecutive modulo ringSize: a run that passes
//     the end of a ring line goes on at the start of the next one, which holds
//     the rest of the same map line, and the last line goes on in line 0;
//   - a tile line starts at a multiple of tileWidth in its ring line (stride
//     is a multiple of it), so it is never split, not even at the ring's end;
//   - the tail equals line 0 byte for byte, so a row starting in the last line
//     reads on into the tail as if the ring started again;
//   - screenWidth <= stride - tileWidth, so a screen row read from any offset
//     below ringSize ends inside the tail: rows are handed out as pointers,
//     never copied;
//   - 0 <= viewOffset < ringSize, and ringSize + stride fits in 32 bits.
//
// Limits. Ring and tail take at most MaxRingBytes (256 MiB); Create refuses
// screens and tiles that would need more, and so does the load, with the
// sizes, before it allocates. A ScrollTo copies only the tiles that enter the window: n new tile
// columns cost n * rows tiles, n new tile rows n * columns tiles, and a move
// within the current tiles copies nothing. A larger move costs no more: a jump
// past the whole window loads just the new window's columns (columns * rows
// tiles, the map cells in between are never read) and then at most its rows
// (as many again), so no call places more than 2 * columns * rows tiles. At
// 640 x 480 with 16 x 16 tiles that is 2 x 1271 tiles (650 KB); the demo's
// 3-pixel step crosses at most one tile boundary per axis, 31 + 41 tiles (18 KB).
// Tiles whose lines stay clear of line 0 and of the ring's end are copied
// without a test per line; only the one tile per column stripe that meets
// line 0 is split at the end of the ring and copied once more into the tail.

#include "scroll/tile_scroller.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// A tile line is a few words long: a copy of a known width compiles to a few
// moves, where a copy of a variable width would be a call per line.
template <int32_t Width>
void CopyLinesOfWidth(uint8_t* to, const uint8_t* from, int32_t lines, int32_t stride) {
    for (; lines > 0; --lines, to += stride, from += Width) std::memcpy(to, from, Width);
}

void CopyLinesOfAnyWidth(uint8_t* to, const uint8_t* from, int32_t width, int32_t lines,
                         int32_t stride) {
    for (; lines > 0; --lines, to += stride, from += width) {
        int32_t i = 0;
        for (; i + 4 <= width; i += 4) std::memcpy(to + i, from + i, 4);
        if (i < width) std::memcpy(to + i, from + i, static_cast<size_t>(width - i));
    }
}

// Copies `lines` consecutive tile lines to ring lines `stride` bytes apart.
void CopyTileLines(uint8_t* to, const uint8_t* from, int32_t widthShift, int32_t lines,
                   int32_t stride) {
    switch (widthShift) {
    case 2: CopyLinesOfWidth<4>(to, from, lines, stride); return;
    case 3: CopyLinesOfWidth<8>(to, from, lines, stride); return;
    case 4: CopyLinesOfWidth<16>(to, from, lines, stride); return;
    case 5: CopyLinesOfWidth<32>(to, from, lines, stride); return;
    default: CopyLinesOfAnyWidth(to, from, int32_t{1} << widthShift, lines, stride); return;
    }
}

}  // namespace

int64_t TileScroller::RingBytes(int32_t screenWidth, int32_t screenHeight, uint8_t widthShift,
                                uint8_t heightShift) {
    // Each factor is below 2^62; their product is tested before it is taken.
    const int64_t tileWidth = int64_t{1} << widthShift;
    const int64_t tileHeight = int64_t{1} << heightShift;
    const int64_t stride = ((screenWidth + tileWidth - 1) / tileWidth + 1) * tileWidth;
    const int64_t linesWithTail =
        ((screenHeight + tileHeight - 1) / tileHeight + 1) * tileHeight + 1;
    if (stride > std::numeric_limits<int64_t>::max() / linesWithTail) {
        return std::numeric_limits<int64_t>::max();
    }
    return stride * linesWithTail;
}

TileScroller* TileScroller::Create(int32_t screenWidth, int32_t screenHeight,
                                   const int16_t* const* mapRows, const uint8_t* tiles,
                                   uint8_t widthShift, uint8_t heightShift) {
    if (screenWidth <= 0 || screenHeight <= 0 || mapRows == nullptr || tiles == nullptr) {
        return nullptr;
    }
    if (widthShift > 30 || heightShift > 30) return nullptr;
    // Within the limit every size below fits in 32 bits.
    static_assert(MaxRingBytes <= std::numeric_limits<int32_t>::max());
    if (RingBytes(screenWidth, screenHeight, widthShift, heightShift) > MaxRingBytes) return nullptr;
    const int64_t tileWidth = int64_t{1} << widthShift;
    const int64_t tileHeight = int64_t{1} << heightShift;
    const int64_t columns = (screenWidth + tileWidth - 1) / tileWidth + 1;
    const int64_t rows = (screenHeight + tileHeight - 1) / tileHeight + 1;
    const int64_t stride = columns * tileWidth;
    const int64_t ringHeight = rows * tileHeight;
    const int64_t ringSize = stride * ringHeight;

    auto* ring = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(ringSize + stride)));
    if (ring == nullptr) return nullptr;
    auto* scroller = new (std::nothrow) TileScroller;
    if (scroller == nullptr) {
        std::free(ring);
        return nullptr;
    }
    scroller->tileWidth = static_cast<int32_t>(tileWidth);
    scroller->tileHeight = static_cast<int32_t>(tileHeight);
    scroller->stride = static_cast<int32_t>(stride);
    scroller->ringHeight = static_cast<int32_t>(ringHeight);
    scroller->firstColumn = 0;
    scroller->firstRow = 0;
    scroller->viewOffset = 0;
    scroller->widthShift = widthShift;
    scroller->heightShift = heightShift;
    scroller->columns = static_cast<int32_t>(columns);
    scroller->rows = static_cast<int32_t>(rows);
    scroller->ringSize = static_cast<int32_t>(ringSize);
    scroller->ring = ring;
    scroller->tiles = tiles;
    scroller->mapRows = mapRows;
    scroller->tilesPlaced = 0;
    for (int32_t column = 0; column < scroller->columns; ++column) {
        scroller->StreamColumn(column, 0);
    }
    scroller->viewX = 0;
    scroller->viewY = 0;
    scroller->columnBefore = 0;
    scroller->rowBefore = 0;
    scroller->tilesPlacedBefore = scroller->tilesPlaced;
    return scroller;
}

TileScroller::~TileScroller() { std::free(ring); }

void TileScroller::ScrollTo(int32_t x, int32_t y) {
    viewX = x;
    viewY = y;
    columnBefore = firstColumn;
    rowBefore = firstRow;
    tilesPlacedBefore = tilesPlaced;
    viewOffset = static_cast<int32_t>((int64_t{x} + int64_t{y} * stride) % ringSize);
    const int32_t targetColumn = x >> widthShift;
    const int32_t targetRow = y >> heightShift;

    // Columns first, over the row window as it was; a jump past the whole
    // window skips the columns in between, whose tiles would be overwritten.
    if (firstColumn < targetColumn - columns) firstColumn = targetColumn - columns;
    for (; firstColumn < targetColumn; ++firstColumn) StreamColumn(firstColumn + columns, firstRow);
    if (firstColumn - columns > targetColumn) firstColumn = targetColumn + columns;
    for (; firstColumn > targetColumn; --firstColumn) StreamColumn(firstColumn - 1, firstRow);

    // Then rows, across the new column window: this also overwrites the new
    // columns' tiles in rows that are leaving.
    if (firstRow < targetRow - rows) firstRow = targetRow - rows;
    for (; firstRow < targetRow; ++firstRow) StreamRow(firstColumn, firstRow + rows);
    if (firstRow - rows > targetRow) firstRow = targetRow + rows;
    for (; firstRow > targetRow; --firstRow) StreamRow(firstColumn, firstRow - 1);
}

void TileScroller::StreamColumn(int32_t column, int32_t topRow) {
    for (int32_t row = topRow; row < topRow + rows; ++row) PlaceTile(column, row);
}

void TileScroller::StreamRow(int32_t leftColumn, int32_t row) {
    for (int32_t column = leftColumn; column < leftColumn + columns; ++column) {
        PlaceTile(column, row);
    }
}

void TileScroller::PlaceTile(int32_t column, int32_t row) {
    ++tilesPlaced;
    const int32_t tile = mapRows[row][column];
    const uint8_t* from = tiles + (static_cast<size_t>(tile) << (widthShift + heightShift));
    const int32_t top = static_cast<int32_t>(
        (int64_t{row} * tileHeight * stride + int64_t{column} * tileWidth) % ringSize);

    if (top >= stride && top < ringSize - (tileHeight - 1) * stride) {
        CopyTileLines(ring + top, from, widthShift, tileHeight, stride);
        return;
    }
    // The tile may start in line 0, or its lines may run past the end of the
    // ring and go on there; the ring is at least two tiles high, so at most
    // one of its lines lands in line 0, and that one is copied to the tail too.
    int32_t linesBeforeEnd = (ringSize - top + stride - 1) / stride;
    if (linesBeforeEnd > tileHeight) linesBeforeEnd = tileHeight;
    CopyTileLines(ring + top, from, widthShift, linesBeforeEnd, stride);
    if (top < stride) {
        CopyTileLines(ring + ringSize + top, from, widthShift, 1, stride);
    }
    if (linesBeforeEnd < tileHeight) {
        const int32_t wrappedTop = top + linesBeforeEnd * stride - ringSize;
        const uint8_t* wrappedFrom = from + linesBeforeEnd * tileWidth;
        CopyTileLines(ring + wrappedTop, wrappedFrom, widthShift, tileHeight - linesBeforeEnd, stride);
        CopyTileLines(ring + ringSize + wrappedTop, wrappedFrom, widthShift, 1, stride);
    }
}
