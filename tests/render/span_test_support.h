#pragma once
// Helpers shared by the render tests: reading a row's list back and checking
// that it still tiles the row.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "display/memory/memory_display.h"
#include "render/span_display.h"
#include "render/span_pool.h"

// A MemoryDisplay whose placeholder row the tests can name.
struct ProbeDisplay : MemoryDisplay {
    ProbeDisplay(int32_t width, int32_t height) : MemoryDisplay(width, height) {}
    const uint8_t* Placeholder() const { return placeholder; }
};

// Spans handed out since the last Reset.
inline int64_t SpansTaken(const SpanPool& pool) {
    int64_t fullBlocks = 0;
    for (const SpanBlock* block = pool.first; block != pool.current; block = block->next)
        ++fullBlocks;
    return fullBlocks * SpanBlockSpans + pool.count;
}

struct ListedSpan {
    int32_t start;
    int32_t end;
    int32_t priority;
    const uint8_t* source;
};

// The whole list of a row, empty spans behind width included. Bounded, so a
// list that a fault turned into a cycle ends the test instead of hanging it.
inline std::vector<ListedSpan> RowList(const SpanDisplay& display, int32_t row) {
    std::vector<ListedSpan> list;
    for (const Span* span = display.rows[row]; span != nullptr && list.size() < 100000;
         span = span->next)
        list.push_back({span->start, span->end, span->priority, span->source});
    return list;
}

// The row invariant: from the head, each span starts where the one before it
// ended, none runs backwards, and the walk reaches width exactly.
inline testing::AssertionResult RowsTile(const SpanDisplay& display) {
    for (int32_t row = 0; row < display.height; ++row) {
        int32_t x = 0;
        int64_t steps = 0;
        for (const Span* span = display.rows[row]; x < display.width; span = span->next) {
            if (span == nullptr || ++steps > 100000)
                return testing::AssertionFailure() << "row " << row << " ends at x " << x;
            if (span->start != x || span->end < span->start)
                return testing::AssertionFailure()
                       << "row " << row << ": span [" << span->start << "," << span->end
                       << ") where x " << x << " was expected";
            x = span->end;
        }
        if (x != display.width)
            return testing::AssertionFailure() << "row " << row << " reaches " << x;
    }
    return testing::AssertionSuccess();
}
