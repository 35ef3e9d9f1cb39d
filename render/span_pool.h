#pragma once
// Where spans come from: a chain of fixed blocks, reused frame after frame.

#include <cstdint>

#include "render/span.h"

constexpr int32_t SpanBlockSpans = 2048;

struct SpanBlock {
    SpanBlock* next;
    Span spans[SpanBlockSpans];
};

// Hands out spans from a chain of blocks that only grows. Spans are never given
// back one by one: Reset frees all of them at once, and Take reuses the blocks
// in order before it allocates another. Stops the program with "out of memory"
// when a block cannot be allocated.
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
