// The span display's sprite draws: each visible part of a run becomes one
// insertion, read through the run reader of render/rle_sprite.h.

#include <algorithm>
#include <cstdint>

#include "render/draw_tally.h"
#include "render/rle_sprite.h"
#include "render/span_display.h"
#include "render/span_locate.h"

// A row's walk ends at the first run that reaches the clipped right edge; the
// runs beyond it are never read. The last run of a row always brings the
// cursor to x + width >= x1, so the walk never passes a row's end.
//
// A sprite that lies wholly between the left and right edges (all of the
// demo's but the sweeping ones at the ends of their sweep) needs no clipping
// per run and takes the short loop here; the others go out of line to
// DrawClippedSprite, two loops rather than one so that this one keeps its
// registers.
void SpanDisplay::DrawSprite(int32_t x, int32_t y, const RleSprite* sprite, int8_t priority) {
    if (tally != nullptr) tally->AddSprite(x, y, sprite, priority);
    const int32_t spriteWidth = sprite->width;
    if (x < 0 || int64_t{x} + spriteWidth > width) {
        DrawClippedSprite(x, y, sprite, priority);
        return;
    }
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + sprite->height, height);
    if (spriteWidth == 0 || y1 <= y0) return;

    const int32_t right = x + spriteWidth;
    span_locate::FreeSpans free = span_locate::OpenFreeSpans(*pool);
    uint8_t* const* runs = sprite->rows + (y0 - y);
    uint8_t* const* const lastRowRuns = sprite->rows + (sprite->height - 1);
    Span** const lastCursor = cursors + y1;
    for (Span** cursorOfRow = cursors + y0; cursorOfRow != lastCursor; ++cursorOfRow, ++runs) {
        Span*& cursor = *cursorOfRow;
        const uint8_t* next = *runs;
        // Rows are packed, so a row's runs end where the next row's begin; the
        // last row's end is known only from its runs.
        const uint8_t* const rowEnd = runs != lastRowRuns ? runs[1] : nullptr;
        int32_t at = x;
        do {
            const SpriteRun run = ReadSpriteRun(next);
            next = run.next;
            at += run.skip;
            if (run.count > 0) {
                const int32_t end = at + run.count;
                if (!(free.next < free.roomForTwo &&
                      span_locate::InsertInOneSpan(cursor, at, end, run.literals, priority,
                                                   free.next)))
                    free = InsertFromDraw(free, static_cast<int32_t>(cursorOfRow - cursors), at,
                                          end, run.literals, priority);
                at = end;
                if (OnlyTransparentEndFollows(run, rowEnd)) break;
            }
        } while (at < right);
    }
    span_locate::CloseFreeSpans(*pool, free);
}

__attribute__((noinline)) void SpanDisplay::DrawClippedSprite(int32_t x, int32_t y,
                                                              const RleSprite* sprite,
                                                              int8_t priority) {
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{x} + sprite->width, width);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + sprite->height, height);
    if (x1 <= x0 || y1 <= y0) return;

    span_locate::FreeSpans free = span_locate::OpenFreeSpans(*pool);
    for (int64_t row = y0; row < y1; ++row) {
        const uint8_t* next = sprite->rows[row - y];
        int64_t cursor = x;
        do {
            const SpriteRun run = ReadSpriteRun(next);
            next = run.next;
            cursor += run.skip + run.count;
            if (run.count > 0) {
                const int64_t literalStart = cursor - run.count;
                const int32_t left = static_cast<int32_t>(std::max<int64_t>(literalStart, 0));
                const int32_t right = static_cast<int32_t>(std::min<int64_t>(cursor, width));
                if (left < right) {
                    const uint8_t* const literals = run.literals + (left - literalStart);
                    if (!(free.next < free.roomForTwo &&
                          span_locate::InsertInOneSpan(cursors[row], left, right, literals,
                                                       priority, free.next)))
                        free = InsertFromDraw(free, static_cast<int32_t>(row), left, right,
                                              literals, priority);
                }
            }
        } while (cursor < x1);
    }
    span_locate::CloseFreeSpans(*pool, free);
}
