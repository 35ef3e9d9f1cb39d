#pragma once
// Private to render/: how an insertion finds the span at x0 without walking
// its row from the head. None of it changes what the lists hold or how many
// spans an insertion takes.
//
// Invariants, within a frame:
//   - SpanDisplay::LocateSpan may start at any listed span whose start is at
//     or before x0: every span before the one it stops at ends at or before
//     that one's start, so it stops where a walk from the head would.
//   - cursors[row] is a listed span: where the row's last insertion ended (the
//     part behind its last piece, that piece when the part is empty, or the
//     span that hid the rest of the run). The draws insert a row's runs left
//     to right, so the next run mostly lies in the cursor or the span after
//     it: InsertInOneSpan, inline in the draws, takes those; all others go to
//     SpanDisplay::InsertFromDraw.
//   - A row's buckets are live once a locate in it has walked more than
//     BucketsAfterSteps spans this frame (SpanDisplay::ActivateBuckets). Then
//     bucket i holds a span that started at or before column i << bucketShift
//     when it was stored; SpanDisplay::InsertRun keeps it so, since a span's
//     start moves right only as the span behind a piece, and that piece takes
//     the buckets of the columns it covers.
//   - A span that a piece covers completely leaves the list with end =
//     DeadEnd, which no listed span has; LocateSpan ignores a bucket so
//     marked. Spans come fresh from the pool every frame: no mark is undone.
//   - InsertInOneSpan moves no span's start and unlinks none, so it serves
//     rows with live buckets too; their buckets stay valid.

#include <algorithm>
#include <cstdint>

#include "render/span.h"
#include "render/span_display.h"
#include "render/span_pool.h"

namespace span_locate {

constexpr int16_t DeadEnd = INT16_MIN;
constexpr int32_t BucketsAfterSteps = 8;
constexpr int32_t SmallestBucketShift = 5;
constexpr int32_t MostBucketsPerRow = 32;

}  // namespace span_locate

inline Span* SpanDisplay::TakeSpan() {
    if (pool->count < SpanBlockSpans) return &pool->current->spans[pool->count++];
    return pool->Take();
}

namespace span_locate {

// The common cases, inline in the draws: a run that lies inside one span, the
// row's cursor or the span after it. When that span hides the run, nothing
// changes. Otherwise (a sprite's run over the map, a map row over the
// placeholder) the piece goes in place of the span's left part or behind it,
// and the span's remainder becomes the span behind the piece, which is the
// next cursor unless it is empty (the run reached the span's end; then the
// piece is). free is the pool's next free span, which the caller keeps in a
// local and hands back to the pool before anything else takes a span; it has
// room for two before the block ends. False, and nothing changed, when the run
// needs SpanDisplay::InsertFromDraw.
//
// Field by field, not as one copy of the span: it was written by small stores
// moments ago, and a wide load of it would wait for them to retire. The caller
// keeps what it needs in locals: a store of the int8 priority may alias
// anything, and the compiler reloads every member after one.
inline bool InsertInOneSpan(Span*& cursor, int32_t x0, int32_t x1, const uint8_t* source,
                            int8_t priority, Span*& free) {
    Span* p = cursor;
    if (p->start > x0) return false;
    if (p->end <= x0) {
        p = p->next;
        if (p->end <= x0) return false;
    }
    const int32_t start = p->start;
    const int32_t end = p->end;
    if (end < x1) return false;
    if (p->priority > priority) {
        cursor = p;
        return true;
    }
    Span* const after = free;
    after->start = static_cast<int16_t>(x1);
    after->end = static_cast<int16_t>(end);
    after->source = p->source + (x1 - start);
    after->next = p->next;
    after->priority = p->priority;
    Span* piece = p;
    if (start < x0) {
        piece = after + 1;
        p->end = static_cast<int16_t>(x0);
        p->next = piece;
        free += 2;
    } else {
        free += 1;
    }
    piece->start = static_cast<int16_t>(x0);
    piece->end = static_cast<int16_t>(x1);
    piece->source = source;
    piece->next = after;
    cursor = x1 < end ? after : piece;
    piece->priority = priority;
    return true;
}

// The pool's next free span and the last place with room for two, kept in
// locals by a draw while it inserts its runs; Open before the first, Close
// after the last and around every SpanDisplay::InsertFromDraw.
struct FreeSpans {
    Span* next;
    Span* roomForTwo;
};

inline FreeSpans OpenFreeSpans(const SpanPool& pool) {
    Span* const spans = pool.current->spans;
    return {spans + pool.count, spans + (SpanBlockSpans - 1)};
}

inline void CloseFreeSpans(SpanPool& pool, const FreeSpans& free) {
    pool.count = static_cast<int32_t>(free.next - pool.current->spans);
}

}  // namespace span_locate
