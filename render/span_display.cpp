#include "render/span_display.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "render/draw_tally.h"
#include "base/out_of_memory.h"
#include "render/span_locate.h"
#include "render/span_walk.h"

// Shared by every display: no frame is wider than this, and nothing writes it.
static const uint8_t placeholderRow[MaxSpanCoordinate] = {};

SpanDisplay::SpanDisplay(int32_t width, int32_t height)
    : width(std::clamp(width, 0, MaxSpanCoordinate)),
      height(std::max(height, 0)),
      rows(nullptr),
      pool(nullptr),
      rowBases(nullptr),
      longInsertions(0),
      tally(nullptr),
      overlay(nullptr),
      placeholder(placeholderRow),
      scenePalette(),
      shownPalette(),
      overlayPaletteShown(false),
      cursors(nullptr),
      buckets(nullptr),
      bucketFrames(nullptr),
      frameNumber(0),
      bucketShift(span_locate::SmallestBucketShift),
      bucketsPerRow(0) {
    while ((this->width >> bucketShift) >= span_locate::MostBucketsPerRow) ++bucketShift;
    bucketsPerRow = std::max(1, (this->width + (1 << bucketShift) - 1) >> bucketShift);
    const size_t rowCount = static_cast<size_t>(this->height);
    const OutOfMemoryTask task("building the span lists");
    rows = new (std::nothrow) Span*[rowCount];
    pool = new (std::nothrow) SpanPool;
    cursors = new (std::nothrow) Span*[rowCount];
    rowBases = new (std::nothrow) const uint8_t*[rowCount];
    buckets = new (std::nothrow) Span*[rowCount * static_cast<size_t>(bucketsPerRow)];
    bucketFrames = new (std::nothrow) uint32_t[rowCount]();
    if (rows == nullptr || pool == nullptr || cursors == nullptr || rowBases == nullptr ||
        buckets == nullptr || bucketFrames == nullptr)
        StopOutOfMemory(task.task);
    BeginFrame();
}

SpanDisplay::~SpanDisplay() {
    delete[] rows;
    delete pool;
    delete[] cursors;
    delete[] rowBases;
    delete[] buckets;
    delete[] bucketFrames;
}

// A new frame number makes every row's buckets stale at once; when it wraps,
// the rows' numbers are cleared so that none can match by accident.
void SpanDisplay::BeginFrame() {
    pool->Reset();
    if (++frameNumber == 0) {
        std::fill(bucketFrames, bucketFrames + height, 0u);
        frameNumber = 1;
    }
    // Every head is the same record but for its place; copied whole, it is
    // two stores instead of five.
    Span placeholderSpan;
    placeholderSpan.start = 0;
    placeholderSpan.end = static_cast<int16_t>(width);
    placeholderSpan.priority = 0;
    placeholderSpan.source = placeholder;
    placeholderSpan.next = nullptr;
    int32_t row = 0;
    if (height <= SpanBlockSpans) {
        Span* heads = pool->current->spans;
        pool->count = height;
        for (; row < height; ++row) {
            heads[row] = placeholderSpan;
            rows[row] = heads + row;
        }
    }
    for (; row < height; ++row) {
        Span* head = TakeSpan();
        *head = placeholderSpan;
        rows[row] = head;
    }
    std::copy(rows, rows + height, cursors);
    std::fill(rowBases, rowBases + height, placeholder);
    longInsertions = 0;
    if (tally != nullptr) tally->Clear();
}

void SpanDisplay::DrawImage(int32_t x, int32_t y, const uint8_t* pixels, int16_t w, int16_t h,
                            int8_t priority) {
    if (tally != nullptr) tally->AddImage(x, y, pixels, w, h, priority);
    // The map's rows: one row across the whole frame over one span that
    // covers the whole row (in the demo, the placeholder). DrawImageRows
    // would do the same with more tests: the piece in place of that span, an
    // empty one behind it.
    if (h != 1 || x > 0 || static_cast<uint32_t>(y) >= static_cast<uint32_t>(height) ||
        int64_t{x} + w < width)
        return DrawImageRows(x, y, pixels, w, h, priority);
    Span* const whole = cursors[y];
    SpanPool& spans = *pool;
    if (whole->start != 0 || whole->end != width || whole->priority > priority ||
        spans.count >= SpanBlockSpans || width == 0)
        return DrawImageRows(x, y, pixels, w, h, priority);
    Span* const after = &spans.current->spans[spans.count++];
    const uint8_t* const source = pixels - x;
    rowBases[y] = source;
    after->start = static_cast<int16_t>(width);
    after->end = static_cast<int16_t>(width);
    after->source = whole->source + width;
    after->next = whole->next;
    after->priority = whole->priority;
    whole->source = source;
    whole->next = after;
    whole->priority = priority;
}

// Out of line, so that the map's rows above pay for none of its registers.
// Clipping is done in 64 bits: x + w must not wrap for positions near the
// ends of the int32 range.
__attribute__((noinline)) void SpanDisplay::DrawImageRows(int32_t x, int32_t y,
                                                          const uint8_t* pixels, int16_t w,
                                                          int16_t h, int8_t priority) {
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{x} + w, width);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + h, height);
    if (x1 <= x0 || y1 <= y0) return;
    const uint8_t* source = pixels + (y0 - y) * w + (x0 - x);
    const int32_t left = static_cast<int32_t>(x0);
    const int32_t right = static_cast<int32_t>(x1);

    Span** const rowCursors = cursors;
    const bool wholeRows = left == 0 && right == width;
    span_locate::FreeSpans free = span_locate::OpenFreeSpans(*pool);
    for (int32_t row = static_cast<int32_t>(y0); row < y1; ++row, source += w) {
        if (wholeRows) rowBases[row] = source;
        if (!(free.next < free.roomForTwo &&
              span_locate::InsertInOneSpan(rowCursors[row], left, right, source, priority,
                                           free.next)))
            free = InsertFromDraw(free, row, left, right, source, priority);
    }
    span_locate::CloseFreeSpans(*pool, free);
}

inline Span* SpanDisplay::LocateSpan(int32_t row, int32_t x0) {
    Span* from = cursors[row];
    if (from->start > x0) from = rows[row];
    if (bucketFrames[row] == frameNumber) {
        Span* near = buckets[static_cast<size_t>(row) * bucketsPerRow + (x0 >> bucketShift)];
        if (near->end != span_locate::DeadEnd && near->start > from->start) from = near;
        while (from->end <= x0) from = from->next;
        return from;
    }
    int32_t steps = 0;
    while (from->end <= x0) {
        from = from->next;
        ++steps;
    }
    if (steps > span_locate::BucketsAfterSteps) ActivateBuckets(row);
    return from;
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
// need a right-hand remainder, so a call takes at most two spans, from take().
// Spans that the run covers entirely are unlinked, not given back; BeginFrame
// reclaims them with the rest.
//
// What the passes need is held in locals (the row's cursor, its buckets when
// they are live): a store of a span's int8 priority may alias any member, and
// the compiler would load them again after each.
template <typename Take>
__attribute__((always_inline)) inline void SpanDisplay::InsertRun(int32_t row, int32_t x0,
                                                                 int32_t x1,
                                                                 const uint8_t* source,
                                                                 int8_t priority, Take&& take) {
    Span* p = LocateSpan(row, x0);
    Span** const cursor = cursors + row;
    Span** const rowBuckets = bucketFrames[row] == frameNumber
                                  ? buckets + static_cast<size_t>(row) * bucketsPerRow
                                  : nullptr;
    const int32_t shift = bucketShift;
    for (;;) {
        if (p->priority > priority) {
            while (p->end < x1 && p->priority > priority) p = p->next;
            if (p->priority > priority) {
                *cursor = p;
                return;
            }
        }

        // Every span that q steps over between p and the piece's end leaves
        // the list; it is marked for the buckets on the way.
        Span* q = p;
        if (q->end < x1 && q->priority <= priority) {
            q = q->next;
            while (q->end < x1 && q->priority <= priority) {
                Span* covered = q;
                q = q->next;
                covered->end = span_locate::DeadEnd;
            }
        }

        const int32_t pStart = p->start;
        const int32_t a = std::max<int32_t>(pStart, x0);
        const int32_t b = q->priority > priority ? q->start : std::min<int32_t>(q->end, x1);

        // The part behind the piece: q itself, or, when the piece lies inside
        // p, a copy of p that becomes its right-hand remainder (empty when the
        // piece reaches p's end). Field by field: p may have been written by
        // small stores moments ago.
        Span* after = q;
        if (q == p) {
            after = take();
            after->end = p->end;
            after->source = p->source + (b - pStart);
            after->next = p->next;
            after->priority = p->priority;
        } else {
            after->source += b - after->start;
        }
        after->start = static_cast<int16_t>(b);
        Span* piece = p;
        if (pStart < a) {
            piece = take();
            p->end = static_cast<int16_t>(a);
            p->next = piece;
        }
        piece->start = static_cast<int16_t>(a);
        piece->end = static_cast<int16_t>(b);
        piece->source = source + (a - x0);
        piece->next = after;
        piece->priority = priority;
        // The buckets of the columns the piece covers now name it.
        if (rowBuckets != nullptr) {
            const int32_t size = int32_t{1} << shift;
            for (int32_t column = (a + size - 1) & ~(size - 1); column < b; column += size)
                rowBuckets[column >> shift] = piece;
        }

        p = q;
        if (b >= x1) {
            *cursor = after;
            return;
        }
    }
}

// Out of line, so that the draws' loops keep their registers for the common
// case. The draw's free spans serve the insertion when they have room for
// two; otherwise they go back to the pool first and come back after.
span_locate::FreeSpans SpanDisplay::InsertFromDraw(span_locate::FreeSpans free, int32_t row,
                                                   int32_t x0, int32_t x1, const uint8_t* source,
                                                   int8_t priority) {
    ++longInsertions;
    if (free.next < free.roomForTwo) {
        Span* next = free.next;
        InsertRun(row, x0, x1, source, priority, [&next] { return next++; });
        free.next = next;
        return free;
    }
    span_locate::CloseFreeSpans(*pool, free);
    InsertRun(row, x0, x1, source, priority, [this] { return TakeSpan(); });
    return span_locate::OpenFreeSpans(*pool);
}

void SpanDisplay::InsertSpan(int32_t row, int32_t x0, int32_t x1, const uint8_t* source,
                             int8_t priority) {
    InsertRun(row, x0, x1, source, priority, [this] { return TakeSpan(); });
}

// Fills the row's buckets from a walk of its list: bucket i gets the span
// that covers column i << bucketShift.
void SpanDisplay::ActivateBuckets(int32_t row) {
    Span** rowBuckets = buckets + static_cast<size_t>(row) * bucketsPerRow;
    int32_t bucket = 0;
    for (Span* span = rows[row]; bucket < bucketsPerRow; span = span->next) {
        while (bucket < bucketsPerRow && (bucket << bucketShift) < span->end)
            rowBuckets[bucket++] = span;
    }
    bucketFrames[row] = frameNumber;
}

namespace {

// n bytes, n small: the first and the last few bytes as two overlapping
// moves, so that nothing outside [from, from + n) is read and nothing outside
// [to, to + n) written, whatever n is; a call to std::memcpy costs more than
// the copy itself at these sizes.
template <size_t Chunk>
inline void CopyHeadAndTail(uint8_t* to, const uint8_t* from, size_t n) {
    uint8_t head[Chunk];
    uint8_t tail[Chunk];
    std::memcpy(head, from, Chunk);
    std::memcpy(tail, from + n - Chunk, Chunk);
    std::memcpy(to, head, Chunk);
    std::memcpy(to + n - Chunk, tail, Chunk);
}

inline void CopySpanBytes(uint8_t* to, const uint8_t* from, size_t n) {
    if (n <= 16) {
        if (n >= 8) {
            CopyHeadAndTail<8>(to, from, n);
        } else if (n >= 4) {
            CopyHeadAndTail<4>(to, from, n);
        } else if (n > 0) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
        return;
    }
    if (n <= 32) {
        CopyHeadAndTail<16>(to, from, n);
        return;
    }
    if (n <= 64) {
        // As 16-byte moves, all loads before the stores: as one 32-byte chunk
        // without wider registers, the compiler passes it through the stack.
        uint8_t a[16], b[16], c[16], d[16];
        std::memcpy(a, from, 16);
        std::memcpy(b, from + 16, 16);
        std::memcpy(c, from + n - 32, 16);
        std::memcpy(d, from + n - 16, 16);
        std::memcpy(to, a, 16);
        std::memcpy(to + 16, b, 16);
        std::memcpy(to + n - 32, c, 16);
        std::memcpy(to + n - 16, d, 16);
        return;
    }
    std::memcpy(to, from, n);
}

}  // namespace

// Every span that shows pixels is copied once, left to right, along the walk
// that the views count (render/span_walk.h): no span's copy touches another
// span's pixels, so each pixel is written by one copy, which is what a frame
// in slow video memory wants. (A short copy's two overlapping moves store the
// bytes they share twice, back to back, as std::memcpy itself does.)
//
// The sizes and tables are held in locals: every byte stored into the frame
// may alias them as far as the compiler knows.
void SpanDisplay::ResolveRows(uint8_t* destination, int32_t rowStride) const {
    const int32_t rowWidth = width;
    const int32_t rowCount = height;
    Span* const* const heads = rows;
    uint8_t* line = destination;
    for (int32_t row = 0; row < rowCount; ++row, line += rowStride) {
        ForEachShownSpan(heads[row], rowWidth, [line](const Span& span) {
            CopySpanBytes(line + span.start, span.source,
                          static_cast<size_t>(span.end - span.start));
        });
    }
}
