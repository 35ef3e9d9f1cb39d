#pragma once
// Span lists: each screen row is a linked list of Spans that tiles the row.
//
// Row invariant (after construction, BeginFrame and every InsertSpan): walking
// a row from its head along next covers columns 0 .. width-1 exactly once, in
// increasing order; each span starts where the one before it ended. Empty spans
// (end == start) may stand anywhere, also behind the span that reaches width,
// so every walk stops by position, never by finding a null next.

#include <cstdint>

struct Span {
    int16_t start;          // first x covered
    int16_t end;            // one past the last x covered; never below start
    int8_t priority;        // signed, compared as signed
    const uint8_t* source;  // pixel shown at x is source[x - start]; not owned
    Span* next;
};

// Span coordinates are int16, so no frame and no sprite is wider than this.
constexpr int32_t MaxSpanCoordinate = 32767;

constexpr int32_t SpanBlockSpans = 2048;

struct SpanBlock {
    SpanBlock* next;
    Span spans[SpanBlockSpans];
};

// Hands out spans from a chain of blocks that only grows. Spans are never given
// back one by one: Reset frees all of them at once, and Take reuses the blocks
// in order before it allocates another.
struct SpanPool {
    int32_t count;       // spans handed out from current, 0 .. SpanBlockSpans
    SpanBlock* first;    // allocated with the pool, never null
    SpanBlock* current;  // the block spans are being handed out from

    SpanPool();
    ~SpanPool();
    SpanPool(const SpanPool&) = delete;
    SpanPool& operator=(const SpanPool&) = delete;

    Span* Take();
    void Reset();
    int32_t BlockCount() const;  // blocks in the chain, for tests and benchmarks
};
