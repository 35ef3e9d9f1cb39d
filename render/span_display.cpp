#include "render/span_display.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "render/out_of_memory.h"

// Shared by every display: no frame is wider than this, and nothing writes it.
static const uint8_t placeholderRow[MaxSpanCoordinate] = {};

SpanDisplay::SpanDisplay(int32_t width, int32_t height)
    : width(std::clamp(width, 0, MaxSpanCoordinate)),
      height(std::max(height, 0)),
      rows(nullptr),
      pool(nullptr),
      placeholder(placeholderRow) {
    rows = new (std::nothrow) Span*[static_cast<size_t>(this->height)];
    pool = new (std::nothrow) SpanPool;
    if (rows == nullptr || pool == nullptr) StopOutOfMemory();
    BeginFrame();
}

SpanDisplay::~SpanDisplay() {
    delete[] rows;
    delete pool;
}

void SpanDisplay::BeginFrame() {
    pool->Reset();
    for (int32_t row = 0; row < height; ++row) {
        Span* head = pool->Take();
        head->start = 0;
        head->end = static_cast<int16_t>(width);
        head->priority = 0;
        head->source = placeholder;
        head->next = nullptr;
        rows[row] = head;
    }
}

// Clipping is done in 64 bits: x + w must not wrap for positions near the
// ends of the int32 range.
void SpanDisplay::DrawImage(int32_t x, int32_t y, const uint8_t* pixels, int16_t w, int16_t h,
                            int8_t priority) {
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{x} + w, width);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + h, height);
    if (x1 <= x0 || y1 <= y0) return;
    const uint8_t* source = pixels + (y0 - y) * w + (x0 - x);
    for (int64_t row = y0; row < y1; ++row) {
        InsertSpan(static_cast<int32_t>(row), static_cast<int32_t>(x0), static_cast<int32_t>(x1),
                   source, priority);
        source += w;
    }
}

// A row's list tiles [0, width): the head starts at 0, each span starts where
// the one before it ended, and some span reaches width; empty spans may stand
// anywhere, also behind that one. Every loop below therefore stops by position
// (x1 or width), never on a null next. Each pass writes one visible piece
// [a, b) of the new run, between spans that hide it.
//
// Tie rule: a span hides the new run only when its priority is strictly
// higher, so at equal priority the later run wins.
//
// Only the first pass can cut a span at its left end and only the last can
// need a right-hand remainder, so a call takes at most two spans. Spans that
// the run covers entirely are unlinked, not given back; BeginFrame reclaims
// them with the rest.
void SpanDisplay::InsertSpan(int32_t row, int32_t x0, int32_t x1, const uint8_t* source,
                             int8_t priority) {
    Span* p = rows[row];
    while (p->end <= x0) p = p->next;

    for (;;) {
        if (p->priority > priority) {
            while (p->end < x1 && p->priority > priority) p = p->next;
            if (p->priority > priority) return;
        }

        Span* q = p;
        while (q->end < x1 && q->priority <= priority) q = q->next;

        const int32_t a = std::max<int32_t>(p->start, x0);
        const int32_t b = q->priority > priority ? q->start : std::min<int32_t>(q->end, x1);

        // The part behind the piece: q itself, or, when the piece lies inside
        // p, a copy of p that becomes its right-hand remainder (empty when the
        // piece reaches p's end).
        Span* after = q;
        if (q == p) {
            after = pool->Take();
            *after = *p;
        }
        Span* piece = p;
        if (p->start < a) {
            piece = pool->Take();
            p->end = static_cast<int16_t>(a);
            p->next = piece;
        }
        piece->start = static_cast<int16_t>(a);
        piece->end = static_cast<int16_t>(b);
        piece->priority = priority;
        piece->source = source + (a - x0);
        piece->next = after;
        after->source += b - after->start;
        after->start = static_cast<int16_t>(b);

        p = q;
        if (b >= x1) return;
    }
}

// One std::memcpy per span rather than a loop of four-byte words: the same
// bytes, and on the demo's frame the library copy is clearly faster
// (bench/compositor_bench.cpp measures both).
void SpanDisplay::ResolveRows(uint8_t* destination, int32_t rowStride) const {
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* line = destination + static_cast<std::ptrdiff_t>(row) * rowStride;
        int32_t x = 0;
        for (const Span* span = rows[row]; x < width; span = span->next) {
            std::memcpy(line + x, span->source, static_cast<size_t>(span->end - x));
            x = span->end;
        }
    }
}
