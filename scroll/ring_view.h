#pragma once
// The scroller's ring as a picture, from its own record: the ring's lines as
// they are in memory (the tail left out), the tiles that the last ScrollTo
// streamed in marked, and the view's window outlined where its rows are read
// from (a screen row that passes the end of a ring line goes on at the start
// of the next, as TakeViewRow hands it out).

#include <cstdint>

#include "scroll/tile_scroller.h"

// The picture is scroller.stride x scroller.ringHeight bytes, rows
// pictureStride apart. Each pixel is the ring's byte (a palette index of the
// scene), but every fourth diagonal of a streamed tile is markIndex, and the
// window's top and bottom rows and its left and right pixels in every row are
// outlineIndex. screenWidth, screenHeight: the size the scroller was made for.
void DrawRingView(const TileScroller& scroller, int32_t screenWidth, int32_t screenHeight,
                  uint8_t outlineIndex, uint8_t markIndex, uint8_t* picture,
                  int32_t pictureStride);

// Tiles the last ScrollTo placed: what --stats reports as streamed.
inline int64_t TilesStreamed(const TileScroller& scroller) {
    return scroller.tilesPlaced - scroller.tilesPlacedBefore;
}
