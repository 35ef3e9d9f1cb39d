/*
 * Moves a view over the map and fetches its rows in two ways that can be compared. ScrollMotion
 * supplies a position per Step; ScrollerRows passes it to the TileScroller and keeps row pointers,
 * while RedrawnRows copies the visible tiles into its own frame. Neither Take checks the position
 * against the map, so both depend on the limits that ScrollMotion keeps.
 */
#include "bench/scroll_methods.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scroll/tile_scroller.h"

namespace {

constexpr int32_t ScrollStep = 3;

// A whole tile line of a known width is a few moves; only the tiles cut by the
// frame's edges need a copy of variable length.
template <int32_t Width>
void CopyWholeTile(uint8_t* to, const uint8_t* from, int32_t lines, int32_t toStride) {
    for (; lines > 0; --lines, to += toStride, from += Width) std::memcpy(to, from, Width);
}

void CopyTilePart(uint8_t* to, const uint8_t* from, int32_t bytes, int32_t lines, int32_t toStride,
                  int32_t fromStride) {
    for (; lines > 0; --lines, to += toStride, from += fromStride)
        std::memcpy(to, from, static_cast<size_t>(bytes));
}

}  // namespace

const char* ScrollPathName(ScrollPath path) {
    switch (path) {
        case ScrollPath::Right:
            return "right";
        case ScrollPath::Down:
            return "down";
        case ScrollPath::Diagonal:
            return "diagonal";
        case ScrollPath::Jump:
            return "jump";
    }
    return "?";
}

ScrollMotion::ScrollMotion(const BenchAssets& assets, int32_t width, int32_t height,
                           ScrollPath path)
    : path(path) {
    const int32_t tileWidth = 1 << assets.tileSet->widthShift;
    const int32_t tileHeight = 1 << assets.tileSet->heightShift;
    // The view stays one tile clear of the map's edges. With 16-pixel tiles, a 640-pixel view and
    // a 3200-pixel map, x runs from 16 to 2544.
    minX = tileWidth;
    maxX = assets.mapPixelWidth - tileWidth - width;
    minY = tileHeight;
    maxY = assets.mapPixelHeight - tileHeight - height;
    // Past the ring's window (one tile more than the screen) on both axes.
    jumpX = path == ScrollPath::Jump ? width + 3 * tileWidth : 0;
    jumpY = path == ScrollPath::Jump ? height + 3 * tileHeight : 0;
    // The base starts midway in the range left after reserving the jump, so base + jump also stays
    // within maxX. The map must be large enough that maxX - jumpX is not below minX, as std::clamp
    // in Step requires.
    baseX = minX + (maxX - jumpX - minX) / 2;
    baseY = minY + (maxY - jumpY - minY) / 2;
    stepX = path == ScrollPath::Down ? 0 : ScrollStep;
    stepY = path == ScrollPath::Right ? 0 : ScrollStep;
    x = baseX;
    y = baseY;
}

void ScrollMotion::Step() {
    baseX += stepX;
    baseY += stepY;
    // Each axis turns on its own. With a limit of 2544, a base of 2543 steps to 2546, is held at
    // 2544 and goes to 2541 on the next step.
    if (baseX < minX || baseX > maxX - jumpX) {
        stepX = -stepX;
        baseX = std::clamp(baseX, minX, maxX - jumpX);
    }
    if (baseY < minY || baseY > maxY - jumpY) {
        stepY = -stepY;
        baseY = std::clamp(baseY, minY, maxY - jumpY);
    }
    ++frames;
    // The count has already been raised, so the first Step shows the far place and the second
    // returns to the base, which has drifted meanwhile.
    const bool far = path == ScrollPath::Jump && frames % 2 == 1;
    x = baseX + (far ? jumpX : 0);
    y = baseY + (far ? jumpY : 0);
}

ScrollerRows::ScrollerRows(const BenchAssets& assets, int32_t width, int32_t height)
    : scroller(TileScroller::Create(width, height, assets.tileMap->rows, assets.tileSet->pixels,
                                    assets.tileSet->widthShift, assets.tileSet->heightShift)),
      rows(static_cast<size_t>(height)) {
    if (scroller == nullptr) {
        std::fputs("cannot build the scroller\n", stderr);
        std::exit(1);
    }
}

ScrollerRows::~ScrollerRows() { delete scroller; }

// The scroll must come first, and TakeViewRow is called once per row from the top, since it takes
// no row number. Only pointers are stored; no pixels are copied.
void ScrollerRows::Take(int32_t x, int32_t y) {
    scroller->ScrollTo(x, y);
    for (const uint8_t*& row : rows) row = scroller->TakeViewRow();
}

RedrawnRows::RedrawnRows(const BenchAssets& assets, int32_t width, int32_t height)
    : assets(assets), width(width), height(height), frame(static_cast<size_t>(width) * height) {}

void RedrawnRows::Take(int32_t x, int32_t y) {
    const TileSet& tiles = *assets.tileSet;
    const int32_t widthShift = tiles.widthShift;
    const int32_t heightShift = tiles.heightShift;
    const int32_t tileWidth = 1 << widthShift;
    const int32_t firstColumn = x >> widthShift;
    // Uses the last visible pixel, not the one after it. For x = 20, width 640 and 16-pixel tiles,
    // columns 1 to 41 are visited: 12 pixels of the first, 39 whole tiles and 4 pixels of the
    // last.
    const int32_t lastColumn = (x + width - 1) >> widthShift;
    const int32_t firstRow = y >> heightShift;
    const int32_t lastRow = (y + height - 1) >> heightShift;
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        const int16_t* cells = assets.tileMap->rows[row];
        const int32_t top = std::max(row << heightShift, y);
        const int32_t bottom = std::min((row + 1) << heightShift, y + height);
        for (int32_t column = firstColumn; column <= lastColumn; ++column) {
            const int32_t left = std::max(column << widthShift, x);
            const int32_t right = std::min((column + 1) << widthShift, x + width);
            // Tiles are stored one after another, so tile 3 of 16 x 16 starts at byte 768; the
            // clipped lines and columns are then skipped inside it.
            const uint8_t* from =
                tiles.pixels + (static_cast<size_t>(cells[column]) << (widthShift + heightShift)) +
                (top - (row << heightShift)) * tileWidth + (left - (column << widthShift));
            uint8_t* to = frame.data() + static_cast<size_t>(top - y) * width + (left - x);
            // The tile width is tested too because CopyWholeTile also uses Width as the source
            // stride; 16 visible pixels of a wider tile would need a longer one.
            if (right - left == 16 && tileWidth == 16) {
                CopyWholeTile<16>(to, from, bottom - top, width);
            } else {
                CopyTilePart(to, from, right - left, bottom - top, width, tileWidth);
            }
        }
    }
}
