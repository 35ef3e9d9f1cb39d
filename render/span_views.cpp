/*
 * Paints 8-bit pictures and computes totals from a display's span lists, and fills the palettes
 * that make the pictures readable. The three painters hand DrawAlongSpans a fill callback, which
 * receives each shown span with its row number and that row's first byte. What a painter writes is
 * a palette index, so its values and the entries set by FillViewPalette must change together. The
 * two totals need no picture: ResolveWrites walks the same spans, SpansTaken walks the pool's
 * blocks.
 */
#include "render/span_views.h"

#include <cstring>

#include "render/span_pool.h"
#include "render/span_walk.h"

namespace {

// Indexed by FrameView's value, so the order must follow the enum. A name too few would leave a
// null pointer, which FrameViewNamed would hand to strcmp.
const char* const viewNames[FrameViewCount] = {"picture", "spans", "priority", "writes", "ring"};

template <typename Fill>
void DrawAlongSpans(const SpanDisplay& display, uint8_t* picture, int32_t stride, Fill fill) {
    uint8_t* line = picture;
    for (int32_t row = 0; row < display.height; ++row, line += stride)
        ForEachShownSpan(display.rows[row], display.width,
                         [&](const Span& span) { fill(row, span, line); });
}

// Components are cut to a byte, so callers keep them in 0 to 255. Index 255 writes bytes 765 to
// 767: rgb must hold 768.
void SetEntry(uint8_t* rgb, int32_t index, int32_t red, int32_t green, int32_t blue) {
    rgb[3 * index] = static_cast<uint8_t>(red);
    rgb[3 * index + 1] = static_cast<uint8_t>(green);
    rgb[3 * index + 2] = static_cast<uint8_t>(blue);
}

// A fully saturated colour around the wheel, hue in [0, 1536).
void SetHue(uint8_t* rgb, int32_t index, int32_t hue, int32_t top) {
    const int32_t part = hue / 256;
    // Dividing by 255, not 256, lets rise reach top exactly, so neighbouring parts meet in the
    // same colour. Hue 384 with top 230 is part 1, rise 115, fall 115: the entry is (115, 230, 0).
    const int32_t rise = (hue % 256) * top / 255;
    const int32_t fall = top - rise;
    switch (part) {
    case 0: SetEntry(rgb, index, top, rise, 0); return;
    case 1: SetEntry(rgb, index, fall, top, 0); return;
    case 2: SetEntry(rgb, index, 0, top, rise); return;
    case 3: SetEntry(rgb, index, 0, fall, top); return;
    case 4: SetEntry(rgb, index, rise, 0, top); return;
    default: SetEntry(rgb, index, top, 0, fall); return;
    }
}

// Linear between stops: (index, red, green, blue).
void FillGradient(uint8_t* rgb, const int32_t (*stops)[4], int32_t stopCount) {
    for (int32_t s = 0; s + 1 < stopCount; ++s) {
        const int32_t* a = stops[s];
        const int32_t* b = stops[s + 1];
        // Both ends are included: an inner stop is written by both of its segments, with the same
        // colour, and the last stop is written at all.
        for (int32_t i = a[0]; i <= b[0]; ++i) {
            // t runs from 0 to 256, so a segment ends exactly on its stop's colour. Between {4,
            // 220, 30, 20} and {16, 150, 0, 90}, index 10 has t = 128 and becomes (185, 15, 55).
            // Two stops at one index would divide by zero without the test.
            const int32_t t = b[0] == a[0] ? 0 : (i - a[0]) * 256 / (b[0] - a[0]);
            SetEntry(rgb, i, a[1] + (b[1] - a[1]) * t / 256, a[2] + (b[2] - a[2]) * t / 256,
                     a[3] + (b[3] - a[3]) * t / 256);
        }
    }
}

}  // namespace

FrameView NextFrameView(FrameView view) {
    return static_cast<FrameView>((static_cast<int32_t>(view) + 1) % FrameViewCount);
}

const char* FrameViewName(FrameView view) { return viewNames[static_cast<int32_t>(view)]; }

bool FrameViewNamed(const char* name, FrameView* view) {
    for (int32_t i = 0; i < FrameViewCount; ++i) {
        // The match is exact, case included.
        if (std::strcmp(name, viewNames[i]) == 0) {
            *view = static_cast<FrameView>(i);
            return true;
        }
    }
    return false;
}

// Consecutive draws (the block's sprites) step 97 hues apart, so neighbours
// never look alike; 97 and 252 share no factor, so 252 draws in a row differ.
uint8_t spans_view::HueOfDraw(int32_t draw) {
    // Draw 1 gives 4 + 97 = 101, draw 3 gives 4 + 291 % 252 = 43. The largest result is 4 + 251 =
    // 255, which just fits the byte.
    return static_cast<uint8_t>(FirstHue + (draw * 97) % Hues);
}

void DrawSpansView(const SpanDisplay& display, const DrawTally& tally, uint8_t* picture,
                   int32_t stride) {
    DrawAlongSpans(display, picture, stride, [&](int32_t row, const Span& span, uint8_t* line) {
        const uint8_t* const base = display.rowBases[row];
        uint8_t index = spans_view::Undrawn;
        // Such a span reads its row's base at its own x, so the base alone tells what it shows and
        // the tally is not asked.
        if (span.source == base + span.start) {
            if (base != display.Placeholder())
                index = row % 2 == 0 ? spans_view::MapEven : spans_view::MapOdd;
        } else {
            const int32_t draw = tally.DrawOfSpan(row, span);
            // A draw number of 0 or less leaves the span Undrawn.
            if (draw > 0) index = spans_view::HueOfDraw(draw);
        }
        std::memset(line + span.start, index, static_cast<size_t>(span.end - span.start));
        // Must follow the memset, which would wipe the mark. A span [10, 14) of hue 101 becomes 3,
        // 101, 101, 101; a span one pixel wide shows only the mark.
        if (span.start > 0) line[span.start] = spans_view::Boundary;
    });
}

void DrawPriorityView(const SpanDisplay& display, uint8_t* picture, int32_t stride) {
    DrawAlongSpans(display, picture, stride, [](int32_t, const Span& span, uint8_t* line) {
        std::memset(line + span.start, PriorityViewIndex(span.priority),
                    static_cast<size_t>(span.end - span.start));
    });
}

// Counts are added to what the buffer holds, so the caller clears it first to get the count of one
// frame.
void CountResolveWrites(const SpanDisplay& display, uint8_t* counts, int32_t stride) {
    DrawAlongSpans(display, counts, stride, [](int32_t, const Span& span, uint8_t* line) {
        for (int32_t x = span.start; x < span.end; ++x)
            if (line[x] < 255) ++line[x];
    });
}

// Adds span lengths in 64 bits, with no cap such as the 255 of the per-pixel counts.
int64_t ResolveWrites(const SpanDisplay& display) {
    int64_t written = 0;
    for (int32_t row = 0; row < display.height; ++row)
        ForEachShownSpan(display.rows[row], display.width,
                         [&written](const Span& span) { written += span.end - span.start; });
    return written;
}

int64_t SpansTaken(const SpanDisplay& display) {
    // Blocks before current count as full, and pool->count adds the spans of the current one. The
    // loop ends only at current, so current must be reachable from first.
    int64_t fullBlocks = 0;
    for (const SpanBlock* block = display.pool->first; block != display.pool->current;
         block = block->next)
        ++fullBlocks;
    return fullBlocks * SpanBlockSpans + display.pool->count;
}

void FillViewPalette(FrameView view, uint8_t* rgb) {
    switch (view) {
    case FrameView::Spans:
        SetEntry(rgb, spans_view::Undrawn, 0, 0, 0);
        SetEntry(rgb, spans_view::MapEven, 96, 96, 96);
        SetEntry(rgb, spans_view::MapOdd, 136, 136, 136);
        SetEntry(rgb, spans_view::Boundary, 255, 255, 255);
        // The hues fill entries 4 to 255. The last has hue 251 * 1536 / 252 = 1529, still inside
        // the wheel, and with top 230 none equals the white of Boundary.
        for (int32_t i = 0; i < spans_view::Hues; ++i)
            SetHue(rgb, spans_view::FirstHue + i, i * 1536 / spans_view::Hues, 230);
        return;
    case FrameView::Priority: {
        // Steep just above 128, where the scene's low priorities lie.
        static const int32_t stops[][4] = {
            {0, 0, 0, 0},         {128, 20, 28, 90},   {129, 40, 100, 240}, {160, 0, 200, 220},
            {175, 40, 200, 60},   {182, 150, 220, 30}, {228, 250, 140, 0},  {255, 255, 255, 255}};
        // The count must match the table, whose stops run from 0 to 255 in rising order so that no
        // entry is left unset.
        FillGradient(rgb, stops, 8);
        return;
    }
    case FrameView::Writes: {
        SetEntry(rgb, 0, 0, 0, 0);
        SetEntry(rgb, 1, 40, 170, 60);
        SetEntry(rgb, 2, 230, 210, 30);
        SetEntry(rgb, 3, 240, 130, 20);
        // The gradient takes over at 4, right after the four single entries, and completes the
        // 256.
        static const int32_t stops[][4] = {{4, 220, 30, 20}, {16, 150, 0, 90}, {255, 255, 255, 255}};
        FillGradient(rgb, stops, 3);
        return;
    }
    case FrameView::Picture:
    case FrameView::Ring:
        return;
    }
}
