#pragma once
// The frame's draws as the span display receives them, kept only while a
// view or the statistics ask for it (a SpanDisplay calls it from each draw
// when its tally pointer is set, so the normal path pays one test a draw):
//   - the draws themselves, in call order, so that a span can be traced back
//     to the draw it came from (DrawOfSpan) without the span recording it;
//   - what a painter drawing them would write: every opaque pixel of every
//     draw, whatever hides it later (a painter draws in priority order and
//     overwrites; the order does not change how often a pixel is written).

#include <cstdint>
#include <vector>

#include "render/span.h"

struct RleSprite;

// One draw as it was asked for: an image (pixels) or a sprite.
struct DrawRecord {
    int32_t x;
    int32_t y;
    const uint8_t* pixels;    // the image's, or null
    const RleSprite* sprite;  // the sprite, or null
    int16_t w;                // the image's size
    int16_t h;
    int8_t priority;
};

// Draws after this many in one frame are tallied but not recorded.
constexpr int32_t MostRecordedDraws = 8192;

struct DrawTally {
    // Allocates width x height counts, cleared, and room for MostRecordedDraws
    // records; an allocation that fails leaves counts null, and Add* then only
    // count the totals.
    DrawTally(int32_t width, int32_t height);
    ~DrawTally();
    DrawTally(const DrawTally&) = delete;
    DrawTally& operator=(const DrawTally&) = delete;

    // Starts a frame: counts and totals to 0.
    void Clear();

    // The draws, clipped to the frame as the span display clips them.
    void AddImage(int32_t x, int32_t y, const uint8_t* pixels, int16_t w, int16_t h,
                  int8_t priority);
    void AddSprite(int32_t x, int32_t y, const RleSprite* sprite, int8_t priority);

    // The draw span of row came from, counted from 1 in call order: the last
    // recorded draw at the span's priority whose pixels the span's source
    // points into at the span's place (row and start). 0 when none is, as
    // for the placeholder and for spans that InsertSpan placed directly.
    int32_t DrawOfSpan(int32_t row, const Span& span) const;

    int32_t width;
    int32_t height;
    uint8_t* counts;        // per pixel, rows width apart; saturates at 255
    int64_t painterWrites;  // pixels a painter writes: the sum of the counts, unsaturated
    int64_t insertions;     // runs the span display inserts for the draws: an image's
                            // visible rows, a sprite's visible runs
    std::vector<DrawRecord> draws;  // this frame's, at most MostRecordedDraws
};
