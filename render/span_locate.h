#pragma once
// Private to render/: how an insertion finds the span at x0 without walking
// the row from its head, and the short way that the draws take inline for the
// common cases. None of it changes what the lists hold or how many spans an
// insertion takes: a locate that starts at any span of the list whose start
// is at or before x0 stops at the same span as a walk from the head, because
// every span before that one ends at or before its start.
//
// The cursor of a row is the span at which its last insertion ended (the part
// behind the last piece, the last piece when that part is empty, or the span
// that hid the rest of the run). Nothing else changes the row until its next
// insertion, so the cursor is always in the list. DrawSprite inserts a row's
// runs left to right and the block's columns come left to right, so the next
// run usually starts in the cursor or just after it.
//
// Buckets serve rows whose insertions come in any order (many sprites
// overlapping at random). A row's buckets come to life only when a locate in
// it has had to walk more than BucketsAfterSteps spans in this frame; then
// bucket i holds a span that started at or before column i << bucketShift
// when it was stored. Each piece an insertion writes over [a, b) becomes the
// bucket of every column i << bucketShift in [a, b). That keeps the bucket's
// start at or before its column: a span's start only ever moves right when it
// is the span behind a piece, by as far as that piece reaches, and the piece
// then takes the buckets it covers. A span that a piece covers completely
// leaves the list; the walk that passes it marks it (end = DeadEnd, which no
// span in a list can have), and a locate ignores a bucket whose span is marked.
// Spans come fresh from the pool in every frame, so a mark is never undone.
// The short way below serves rows with buckets as well: an insertion inside
// one span moves no span's start and unlinks none, so every bucket stays
// valid; it is only left a little further from its column.

#include <algorithm>
#include <cstdint>

#include "render/span.h"
#include "render/span_pool.h"
#include "render/span_display.h"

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
// needs the long way.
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
// after the last and around every insertion that goes the long way.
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
