#pragma once
// An 8-bit frame, as the core hands it to an implementation to show, and its
// showing through a table of 32-bit colours on a 32-bit picture, scaled
// nearest-neighbour into a rectangle of it, in one pass that writes each
// pixel of the rectangle once (SDL's window-surface present path). Plain
// arithmetic and memory, no system.

#include <cstdint>
#include <vector>

#include "platform/core/letterbox.h"

struct IndexedFrame {
    const uint8_t* indices;  // width x height, rows pitch bytes apart
    int32_t pitch;
    int32_t width;
    int32_t height;
};

struct PixelTarget {
    uint32_t* pixels;  // width x height, rows pitch pixels apart
    int32_t pitch;
    int32_t width;
    int32_t height;
};

// Which frame column and row each pixel of a shown rectangle samples: the one
// under its centre, as OutputToFrame names it, so the picture and the pointer
// agree. Made again only when the rectangle or the frame's size changes, so
// that showing a frame allocates nothing.
class ScaleMap {
public:
    // False when the map already fits; true when it was made again.
    bool Fit(const FrameRectangle& shown, int32_t frameWidth, int32_t frameHeight);

    const FrameRectangle& Shown() const { return shown; }
    const std::vector<int32_t>& Columns() const { return columns; }  // shown.w entries
    const std::vector<int32_t>& Rows() const { return rows; }        // shown.h entries
    // Per frame column, how many columns of the rectangle sample it: the
    // columns in order, so the runs add up to shown.w.
    const std::vector<int32_t>& Runs() const { return runs; }
    int32_t LongestRun() const { return longestRun; }

private:
    FrameRectangle shown{0, 0, 0, 0};
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    std::vector<int32_t> columns;
    std::vector<int32_t> rows;
    std::vector<int32_t> runs;
    int32_t longestRun = 0;
};

// Writes map.Shown() of target from frame (of the size the map was fitted
// to) through colours[256]; the rectangle lies inside target. A target row
// that samples the same frame row as the row above is a copy of it.
void ScaleIndexed(const IndexedFrame& frame, const uint32_t* colours, const ScaleMap& map,
                  const PixelTarget& target);

// Sets every pixel of target outside shown to colour: the bars.
void FillOutside(const PixelTarget& target, const FrameRectangle& shown, uint32_t colour);
