#pragma once
// What a painter drawing the same draws would write, tallied as the span
// display receives them: every opaque pixel of every draw, whatever hides it
// later (a painter draws in priority order and overwrites; the order does not
// change how often a pixel is written). Kept only while the writes view or
// the statistics ask for it; a SpanDisplay calls it from each draw when its
// tally pointer is set.

#include <cstdint>

struct RleSprite;

struct DrawTally {
    // Allocates width x height counts, cleared; an allocation that fails leaves
    // counts null, and Add* then only count the totals.
    DrawTally(int32_t width, int32_t height);
    ~DrawTally();
    DrawTally(const DrawTally&) = delete;
    DrawTally& operator=(const DrawTally&) = delete;

    // Starts a frame: counts and totals to 0.
    void Clear();

    // The draws, clipped to the frame as the span display clips them.
    void AddImage(int32_t x, int32_t y, int16_t w, int16_t h);
    void AddSprite(int32_t x, int32_t y, const RleSprite& sprite);

    int32_t width;
    int32_t height;
    uint8_t* counts;        // per pixel, rows width apart; saturates at 255
    int64_t painterWrites;  // pixels a painter writes: the sum of the counts, unsaturated
    int64_t insertions;     // runs the span display inserts for the draws: an image's
                            // visible rows, a sprite's visible runs
};
