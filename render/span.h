#pragma once
// Span lists: each screen row is a linked list of Spans that tiles the row.
// The spans come from a SpanPool (render/span_pool.h).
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
