#pragma once
// A frame's views as pictures of their own size, for `demo-assets render
// --view` and for the programs' F2 (app/live_view.h): the span views of
// render/span_views.h, the writes view's two halves (ResolveRows's count
// beside a painter's), the ring of scroll/ring_view.h, and the one-line
// statistics of --stats. Each is drawn from one frame's records once the
// frame is resolved.

#include <cstdint>
#include <string>
#include <vector>

#include "render/draw_tally.h"
#include "render/span_display.h"
#include "render/span_views.h"
#include "scroll/tile_scroller.h"

struct ViewPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // height rows of width indices, top row first
    uint8_t palette[768] = {};
};

// What a view is drawn from: the display once its frame is resolved (its span
// lists still hold the frame), that frame (the picture view's pixels), the
// tally it kept for the frame, the scene's scroller and palette.
struct FrameRecords {
    const SpanDisplay* display;
    const uint8_t* frame;
    int32_t frameStride;
    const DrawTally* tally;
    const TileScroller* scroller;
    const uint8_t* scenePalette;
};

// The picture's size: the frame's, twice its width for writes (ResolveRows
// on the left, the painter on the right), the ring's (stride x ringHeight).
void ViewPictureSize(FrameView view, const FrameRecords& records, int32_t* width,
                     int32_t* height);

// Sizes picture (it allocates only when it must grow) and draws the view.
void DrawViewPicture(FrameView view, const FrameRecords& records, ViewPicture* picture);

// Fits the picture into a width x height frame, nearest pixel, its aspect
// kept, the bars index 0.
void FitViewPicture(const ViewPicture& picture, uint8_t* frame, int32_t width, int32_t height,
                    int32_t stride);

// --stats: `spans taken 3718, insertions 2331, long 14, written 307200,
// painter 391234, tiles streamed 41`.
std::string FrameStatistics(const FrameRecords& records);
