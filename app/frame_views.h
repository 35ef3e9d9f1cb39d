#pragma once
// A frame's views as pictures of their own size, for `demo-assets render
// --view` and for the programs' F2: the span views of render/span_views.h,
// the writes view's two halves (ResolveRows's count beside a painter's), the
// ring of scroll/ring_view.h, and the one-line statistics of --stats. Each is
// drawn after the frame has been presented, from that frame's records.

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

// What a view is drawn from: the display after Present, its frame (the
// picture view's pixels), the tally it kept for the frame, the scene's
// scroller and palette.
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

// The programs' view, stepped by F2 in the shell and drawn by the displays
// over each resolved frame. What a view needs is allocated when F2 selects
// it, so frames allocate nothing.
struct LiveView {
    FrameView view = FrameView::Picture;
    DrawTally* tally = nullptr;      // while a view is shown, the display's tally
    ViewPicture picture;             // the view at its own size, before fitting
    uint8_t scenePalette[768] = {};  // the scene's, as the display last set it
};
extern LiveView liveView;

// F2: the next view. Connects a tally to display when a view starts and
// releases it back at the picture; sizes the picture for the view.
void StepLiveView(SpanDisplay& display);

// Called by each display's SetPalette: keeps rgb as the scene's palette and
// gives the palette to show now (the scene's, or the view's).
const uint8_t* KeepScenePalette(const uint8_t* rgb);

// Called by each display's Present after ResolveRows into frame: draws the
// view fitted over it (nothing for the picture). The palette the frame needs
// in *palette, and true, when it differs from the last frame's.
bool DrawLiveView(const SpanDisplay& display, uint8_t* frame, int32_t stride,
                  const uint8_t** palette);

// Back to the picture, the tally released: the shell calls it when its
// display is gone.
void ResetLiveView();
