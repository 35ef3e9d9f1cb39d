#pragma once
// The one walk of a row's list that shows pixels: ResolveRows copies along it
// and the views count and colour along it (render/span_views.h), so what a
// view shows is what the resolve did.

#include <cstdint>

#include "render/span.h"

// Calls visit(span) for every span of the row from head that covers at least
// one pixel, left to right; by the row invariant (render/span.h) they cover
// [0, width) once each. The walk stops by position, never at a null next.
template <typename Visit>
inline void ForEachShownSpan(const Span* head, int32_t width, Visit&& visit) {
    int32_t x = 0;
    for (const Span* span = head; x < width; span = span->next) {
        if (span->end > x) visit(*span);
        x = span->end;
    }
}
