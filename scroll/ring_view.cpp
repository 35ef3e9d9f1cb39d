/*
 * Copies the ring into the picture, then overwrites pixels of that copy, leaving the scroller as
 * it is. The hatching of new tiles comes first and the window's outline second, so the outline
 * wins where they meet. Both passes compute offsets as if the ring had no end, and At folds them
 * back into it.
 */
#include "scroll/ring_view.h"

#include <cstring>

namespace {

bool InWindow(int32_t column, int32_t row, int32_t firstColumn, int32_t firstRow,
              const TileScroller& scroller) {
    return column >= firstColumn && column < firstColumn + scroller.columns && row >= firstRow &&
           row < firstRow + scroller.rows;
}

// The picture's byte for a ring offset in [0, ringSize).
uint8_t* At(uint8_t* picture, int32_t pictureStride, const TileScroller& scroller,
            int64_t offset) {
    offset %= scroller.ringSize;
    return picture + (offset / scroller.stride) * pictureStride + offset % scroller.stride;
}

}  // namespace

void DrawRingView(const TileScroller& scroller, int32_t screenWidth, int32_t screenHeight,
                  uint8_t outlineIndex, uint8_t markIndex, uint8_t* picture,
                  int32_t pictureStride) {
    for (int32_t line = 0; line < scroller.ringHeight; ++line)
        std::memcpy(picture + static_cast<size_t>(line) * pictureStride,
                    scroller.ring + static_cast<size_t>(line) * scroller.stride,
                    static_cast<size_t>(scroller.stride));

    // A tile's lines start tileWidth-aligned in a ring line and go on down,
    // past the last line into line 0 (the ring's layout, tile_scroller.cpp).
    for (int32_t row = scroller.firstRow; row < scroller.firstRow + scroller.rows; ++row) {
        for (int32_t column = scroller.firstColumn;
             column < scroller.firstColumn + scroller.columns; ++column) {
            // A tile in both windows was already loaded. After a move from column 0 to 1 with 41
            // columns, only column 41 is hatched; right after Create the windows are equal and
            // nothing is.
            if (InWindow(column, row, scroller.columnBefore, scroller.rowBefore, scroller)) continue;
            const int64_t top = int64_t{row} * scroller.tileHeight * scroller.stride +
                                int64_t{column} * scroller.tileWidth;
            for (int32_t y = 0; y < scroller.tileHeight; ++y)
                for (int32_t x = 0; x < scroller.tileWidth; ++x)
                    if ((x + y) % 4 == 0)
                        *At(picture, pictureStride, scroller,
                            top + int64_t{y} * scroller.stride + x) = markIndex;
        }
    }

    // Built from viewX and viewY because viewOffset moves on with every TakeViewRow.
    const int64_t corner = int64_t{scroller.viewX} + int64_t{scroller.viewY} * scroller.stride;
    for (int32_t i = 0; i < screenHeight; ++i) {
        const int64_t rowStart = corner + int64_t{i} * scroller.stride;
        const bool edgeRow = i == 0 || i == screenHeight - 1;
        // x counts screen pixels, so the left and right marks of a row that wraps lie on different
        // ring lines.
        for (int32_t x = 0; x < screenWidth; ++x)
            if (edgeRow || x == 0 || x == screenWidth - 1)
                *At(picture, pictureStride, scroller, rowStart + x) = outlineIndex;
    }
}
