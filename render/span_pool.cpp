#include "render/span_pool.h"

#include <new>

#include "base/out_of_memory.h"

// Blocks come from operator new so that whoever watches the heap (the tests
// that prove a steady frame allocates nothing) sees them.
static SpanBlock* NewBlock() {
    const OutOfMemoryTask task("building the span pool");
    SpanBlock* block = new (std::nothrow) SpanBlock;
    if (block == nullptr) StopOutOfMemory(task.task, int64_t{sizeof(SpanBlock)});
    block->next = nullptr;
    return block;
}

SpanPool::SpanPool() : count(0), first(NewBlock()), current(first) {}

SpanPool::~SpanPool() {
    SpanBlock* block = first;
    while (block != nullptr) {
        SpanBlock* following = block->next;
        delete block;
        block = following;
    }
}

Span* SpanPool::Take() {
    if (count == SpanBlockSpans) {
        if (current->next == nullptr) current->next = NewBlock();
        current = current->next;
        count = 0;
    }
    return &current->spans[count++];
}

void SpanPool::Reset() {
    current = first;
    count = 0;
}

int32_t SpanPool::BlockCount() const {
    int32_t blocks = 0;
    for (const SpanBlock* block = first; block != nullptr; block = block->next) ++blocks;
    return blocks;
}
