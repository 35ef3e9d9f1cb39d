#pragma once
// The span buffer's record made visible: 8-bit pictures computed from the
// span lists as ResolveRows walks them (render/span_walk.h), never from the
// frame's pixels. Each picture is the display's width x height, rows stride
// bytes apart, with a palette of its own (FillViewPalette).

#include <cstdint>

#include "render/draw_tally.h"
#include "render/span_display.h"

// What a display or `demo-assets render --view` shows, in the order F2 steps
// through them.
enum class FrameView : uint8_t {
    Picture,   // the frame itself
    Spans,     // which draw each span came from, the spans' boundaries marked
    Priority,  // the priority each pixel shows
    Writes,    // how often ResolveRows wrote each pixel, beside a painter's count
    Ring,      // the scroller's ring (scroll/ring_view.h)
};
constexpr int32_t FrameViewCount = 5;

FrameView NextFrameView(FrameView view);  // Ring is followed by Picture
const char* FrameViewName(FrameView view);  // "picture", "spans", ...
// False, *view unchanged, for a name that is none of FrameViewName's.
bool FrameViewNamed(const char* name, FrameView* view);

// The spans view's palette indices. A draw's hue depends on its number only
// (DrawTally::DrawOfSpan), so the same draw keeps its colour from frame to
// frame.
namespace spans_view {
constexpr uint8_t Undrawn = 0;   // the placeholder (no draw reached the pixel), or no
                                 // draw recorded for the span
constexpr uint8_t MapEven = 1;   // a span of a draw that covered its whole row
constexpr uint8_t MapOdd = 2;    //   (a map row), grey by the row's parity
constexpr uint8_t Boundary = 3;  // the first pixel of a span that starts after x 0
constexpr uint8_t FirstHue = 4;  // every other draw: FirstHue + one of Hues
constexpr int32_t Hues = 252;
uint8_t HueOfDraw(int32_t draw);  // draw >= 1
}  // namespace spans_view

// The priority view's index for a priority: exact, so a tool can read the
// priorities back from the picture.
constexpr uint8_t PriorityViewIndex(int8_t priority) {
    return static_cast<uint8_t>(int32_t{priority} + 128);
}

// tally: the one the display kept for the frame, which names each span's draw.
void DrawSpansView(const SpanDisplay& display, const DrawTally& tally, uint8_t* picture,
                   int32_t stride);
void DrawPriorityView(const SpanDisplay& display, uint8_t* picture, int32_t stride);

// Adds, per pixel, one for every time ResolveRows writes it (saturating at
// 255): 1 everywhere, since each shown span is copied once. counts: width x
// height, rows stride apart.
void CountResolveWrites(const SpanDisplay& display, uint8_t* counts, int32_t stride);

// Pixels ResolveRows writes for the lists as they are: the sum of
// CountResolveWrites over the frame, width x height when the lists tile.
int64_t ResolveWrites(const SpanDisplay& display);

// Spans the frame has taken from the pool, the rows' heads included.
int64_t SpansTaken(const SpanDisplay& display);

// The palette of a view: 256 entries of red, green, blue. Spans: black, two
// greys, white, then hues; priority: a heat map from index 0 (priority -128,
// black) through 128 (priority 0, dark blue) to 255 (white); writes: index = count, 0 black,
// 1 green, 2 yellow, 3 orange, more red. Picture and Ring keep the scene's
// palette and leave rgb as it was.
void FillViewPalette(FrameView view, uint8_t* rgb);
