#pragma once
// The span buffer: a Display whose draws copy no pixels. A draw records, for
// every row it touches, which run of which source pixels is visible at which
// priority; ResolveRows builds the frame from the lists when it is presented.
// Present stays abstract: each back end resolves into its own frame memory,
// through ResolveFrame, which also draws the overlay and picks its palette.

#include <cstdint>
#include <string>
#include <vector>

#include "render/display.h"
#include "render/span.h"
#include "render/span_pool.h"

namespace span_locate {
struct FreeSpans;
}
struct DrawTally;
class FrameOverlay;

// A copy of the frame a display shows: height rows of width indices, top row
// first, and the 256 colours in force (red, green, blue).
struct FrameCopy {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
    uint8_t palette[768] = {};
};

class SpanDisplay : public Display {
public:
    // Span coordinates are 16-bit: a width above MaxSpanCoordinate is clamped
    // to it, a negative width or height to 0; back ends size their frame memory
    // from the stored width and height, never from their own arguments. Ends
    // with a BeginFrame, so draws may follow at once. Stops the program with
    // "out of memory" when its rows or pool cannot be allocated.
    SpanDisplay(int32_t width, int32_t height);
    ~SpanDisplay() override;
    SpanDisplay(const SpanDisplay&) = delete;
    SpanDisplay& operator=(const SpanDisplay&) = delete;

    void BeginFrame() override;
    void DrawImage(int32_t x, int32_t y, const uint8_t* pixels, int16_t w, int16_t h,
                   int8_t priority) override;
    void DrawSprite(int32_t x, int32_t y, const RleSprite* sprite, int8_t priority) override;

    // Places [x0, x1) of row, hidden wherever a span of strictly higher priority
    // lies; ties go to the new run. Requires 0 <= row < height and
    // 0 <= x0 < x1 <= width (the draws clip before calling). Takes at most two
    // spans from the pool.
    void InsertSpan(int32_t row, int32_t x0, int32_t x1, const uint8_t* source, int8_t priority);

    // Writes the first width bytes of each of the height rows of destination,
    // rows rowStride bytes apart, each of them exactly once (the walk of
    // render/span_walk.h), and nothing else. Leaves the lists unchanged.
    void ResolveRows(uint8_t* destination, int32_t rowStride) const;

    int32_t width;
    int32_t height;
    Span** rows;    // head span of each row
    SpanPool* pool;
    // Per row: the source whose bytes a span shows when it is part of a run
    // that covered the whole row (the map's row), else the placeholder.
    const uint8_t** rowBases;

    // What an undrawn row's span shows.
    const uint8_t* Placeholder() const { return placeholder; }

    // The frame on the screen, as the display last showed it (an overlay's
    // drawing included), with its palette. False when there is none to copy:
    // *why empty when no frame has been shown yet, else the reason it cannot
    // be read back. Allocates: it serves a user's request, never the frame
    // path.
    virtual bool CopyShownFrame(FrameCopy* copy, std::string* why) const = 0;

    // This frame's record, for the views and the statistics; none of it
    // changes what a frame shows.
    int64_t longInsertions;    // insertions since BeginFrame that took more than the short way
    DrawTally* tally;          // when not null, every draw is tallied there too, and
                               // BeginFrame clears it; not owned

    // When not null, drawn over each frame as Present resolves it, in place
    // of what the draws composed (render/frame_overlay.h); not owned.
    FrameOverlay* overlay;

protected:
    // For the back ends' SetPalette: keeps rgb as the scene's palette and
    // gives the palette to put in force now, kept in shownPalette: rgb, or the
    // overlay's while the frame shown is in a palette of its own.
    const uint8_t* KeepScenePalette(const uint8_t* rgb);
    // For the back ends' Present: ResolveRows into frame, then the overlay
    // over it. True when the frame needs another palette than the one in
    // force; shownPalette is then that palette, for the back end to apply.
    bool ResolveFrame(uint8_t* frame, int32_t stride);

    const uint8_t* placeholder;  // MaxSpanCoordinate zero bytes; what an undrawn row shows
    uint8_t scenePalette[768];   // as SetPalette last gave it; zeros until then
    uint8_t shownPalette[768];   // the palette of the frame shown
    bool overlayPaletteShown;    // the last frame was shown in the overlay's own palette

private:
    // How an insertion finds the span at x0 without walking its row from the
    // head; none of this changes what the lists hold (render/span_locate.h).
    Span* TakeSpan();
    Span* LocateSpan(int32_t row, int32_t x0);
    template <typename Take>
    void InsertRun(int32_t row, int32_t x0, int32_t x1, const uint8_t* source, int8_t priority,
                   Take&& take);
    void DrawClippedSprite(int32_t x, int32_t y, const RleSprite* sprite, int8_t priority);
    void DrawImageRows(int32_t x, int32_t y, const uint8_t* pixels, int16_t w, int16_t h,
                       int8_t priority);
    span_locate::FreeSpans InsertFromDraw(span_locate::FreeSpans free, int32_t row, int32_t x0,
                                          int32_t x1, const uint8_t* source, int8_t priority);
    void ActivateBuckets(int32_t row);

    Span** cursors;            // per row: a span of its list at which a locate may start
    Span** buckets;            // per row, bucketsPerRow entries; see render/span_locate.h
    uint32_t* bucketFrames;    // per row: the frame whose buckets it holds
    uint32_t frameNumber;      // counts BeginFrame calls, never 0
    int32_t bucketShift;       // a bucket covers 1 << bucketShift columns
    int32_t bucketsPerRow;
};
