/*
 * Works out what painting every draw in turn would write, and keeps the draws so that a span can
 * be traced to its origin. AddImage and AddSprite record the draw, clip its rows and hand each run
 * to AddRun, which clips columns and updates totals and per-pixel counts. DrawOfSpan searches the
 * records by source address and reads sprite runs again, so recorded sprites must still exist
 * then. Clear starts the next frame.
 */
#include "render/draw_tally.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "render/rle_sprite.h"

// The array size uses this->width, the clamped member, which is declared before counts and so
// already set; a negative size gives an empty tally.
DrawTally::DrawTally(int32_t width, int32_t height)
    : width(std::max(width, 0)),
      height(std::max(height, 0)),
      counts(new (std::nothrow) uint8_t[static_cast<size_t>(this->width) * this->height]()),
      painterWrites(0),
      insertions(0) {
    try {
        draws.reserve(MostRecordedDraws);
    } catch (const std::bad_alloc&) {
        // Nothing is recorded then: the spans view shows no draws.
    }
}

DrawTally::~DrawTally() { delete[] counts; }

void DrawTally::Clear() {
    if (counts != nullptr) std::memset(counts, 0, static_cast<size_t>(width) * height);
    painterWrites = 0;
    insertions = 0;
    // Clearing a vector keeps its capacity, which Record relies on to append without allocating.
    draws.clear();
}

namespace {

// The caller has already clipped row; only columns are clipped here. A run from -3 to 5 counts as
// one insertion and 5 writes.
void AddRun(DrawTally& tally, int64_t row, int64_t x0, int64_t x1) {
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, tally.width);
    if (x1 <= x0) return;
    ++tally.insertions;
    tally.painterWrites += x1 - x0;
    // The totals are updated before this test, so they stay right without the per-pixel array.
    if (tally.counts == nullptr) return;
    uint8_t* count = tally.counts + row * tally.width;
    for (int64_t x = x0; x < x1; ++x)
        if (count[x] < 255) ++count[x];
}

// Within the capacity reserved at construction, so a frame allocates nothing.
void Record(std::vector<DrawRecord>& draws, const DrawRecord& draw) {
    // When the reservation failed the capacity is 0, and every draw is dropped here.
    if (draws.size() < draws.capacity()) draws.push_back(draw);
}

}  // namespace

void DrawTally::AddImage(int32_t x, int32_t y, const uint8_t* pixels, int16_t w, int16_t h,
                         int8_t priority) {
    Record(draws, {x, y, pixels, nullptr, w, h, priority});
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + h, height);
    for (int64_t row = y0; row < y1; ++row) AddRun(*this, row, x, int64_t{x} + w);
}

void DrawTally::AddSprite(int32_t x, int32_t y, const RleSprite* spritePointer,
                          int8_t priority) {
    Record(draws, {x, y, nullptr, spritePointer, 0, 0, priority});
    const RleSprite& sprite = *spritePointer;
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + sprite.height, height);
    for (int64_t row = y0; row < y1; ++row) {
        // With y at -2, the first visible row 0 takes the sprite's row 2.
        const uint8_t* next = sprite.rows[row - y];
        int64_t at = x;
        // Rows have no end marker: the walk stops once skips and literals add up to the sprite's
        // width.
        for (int64_t covered = 0; covered < sprite.width;) {
            const SpriteRun run = ReadSpriteRun(next);
            next = run.next;
            at += run.skip;
            if (run.count > 0) AddRun(*this, row, at, at + run.count);
            at += run.count;
            covered += run.skip + run.count;
        }
    }
}

namespace {

// Whether source, shown at column start of row, is the pixel that draw puts
// there.
bool ShowsPixelOf(const DrawRecord& draw, int32_t row, int32_t start, const uint8_t* source) {
    // Addresses compared as numbers: source may belong to another draw.
    const uintptr_t address = reinterpret_cast<uintptr_t>(source);
    const int64_t line = int64_t{row} - draw.y;
    const int64_t column = int64_t{start} - draw.x;
    if (draw.pixels != nullptr) {
        if (line < 0 || line >= draw.h || column < 0 || column >= draw.w) return false;
        // For an image 10 wide drawn at (5, 2), a span starting at column 8 of row 3 must point at
        // pixels + 13.
        return address == reinterpret_cast<uintptr_t>(draw.pixels) +
                              static_cast<uintptr_t>(line * draw.w + column);
    }
    const RleSprite& sprite = *draw.sprite;
    if (line < 0 || line >= sprite.height) return false;
    const uint8_t* next = sprite.rows[line];
    int64_t at = draw.x;
    for (int64_t covered = 0; covered < sprite.width;) {
        const SpriteRun run = ReadSpriteRun(next);
        next = run.next;
        at += run.skip;
        if (start >= at && start < at + run.count)
            return address ==
                   reinterpret_cast<uintptr_t>(run.literals) + static_cast<uintptr_t>(start - at);
        at += run.count;
        covered += run.skip + run.count;
    }
    return false;
}

}  // namespace

int32_t DrawTally::DrawOfSpan(int32_t row, const Span& span) const {
    // Searches backwards because the later draw wins at equal priority; the index is tested before
    // it is decremented, so the unsigned value never wraps inside the loop.
    for (size_t i = draws.size(); i-- > 0;) {
        const DrawRecord& draw = draws[i];
        if (draw.priority == span.priority && ShowsPixelOf(draw, row, span.start, span.source))
            return static_cast<int32_t>(i) + 1;
    }
    return 0;
}
