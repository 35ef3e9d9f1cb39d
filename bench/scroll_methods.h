#pragma once
// Two ways of getting the map's view rows for a frame:
//   span    the TileScroller: ScrollTo, then one TakeViewRow per screen row,
//           the pointers kept as the span buffer keeps them;
//   redraw  the way without a ring: every visible tile (its visible part)
//           copied into a frame-sized buffer, each frame.
// The view moves as a ScrollMotion says; both produce the same rows.

#include <cstdint>
#include <vector>

#include "bench/bench_assets.h"

struct TileScroller;

enum class ScrollPath { Right, Down, Diagonal, Jump };
const char* ScrollPathName(ScrollPath path);

// 3 pixels a frame to the right, down or diagonally, turning back at the
// arrow-key limits; or, for Jump, a view that alternates between two places
// more than a ring window apart on both axes (the pair itself drifting
// 3 pixels a frame).
class ScrollMotion {
public:
    ScrollMotion(const BenchAssets& assets, int32_t width, int32_t height, ScrollPath path);
    void Step();
    int32_t x;
    int32_t y;

private:
    ScrollPath path;
    int32_t minX, maxX, minY, maxY;
    int32_t baseX, baseY;
    int32_t stepX, stepY;
    int32_t jumpX, jumpY;
    int64_t frames = 0;
};

struct ScrollerRows {
    ScrollerRows(const BenchAssets& assets, int32_t width, int32_t height);
    ~ScrollerRows();
    ScrollerRows(const ScrollerRows&) = delete;
    ScrollerRows& operator=(const ScrollerRows&) = delete;
    void Take(int32_t x, int32_t y);

    TileScroller* scroller;
    std::vector<const uint8_t*> rows;
};

struct RedrawnRows {
    RedrawnRows(const BenchAssets& assets, int32_t width, int32_t height);
    void Take(int32_t x, int32_t y);
    const uint8_t* Row(int32_t y) const { return frame.data() + static_cast<size_t>(y) * width; }

    const BenchAssets& assets;
    int32_t width;
    int32_t height;
    std::vector<uint8_t> frame;
};
