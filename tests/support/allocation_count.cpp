/*
 * Replaces the global operators new and delete, so that allocations anywhere in the test program
 * pass through two counting functions over malloc and free. A test compares the counters before
 * and after a step, or sets heapExhausted to make allocations fail.
 */
#include "tests/support/allocation_count.h"

#include <cstdlib>
#include <new>

long newCalls = 0;
long deleteCalls = 0;
bool heapExhausted = false;

namespace {

void* CountedAllocate(std::size_t size) {
    // Counted before the refusal, so failed attempts show too.
    ++newCalls;
    if (heapExhausted) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void CountedRelease(void* memory) {
    // Deleting null releases nothing and is not counted.
    if (memory == nullptr) return;
    ++deleteCalls;
    std::free(memory);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* memory = CountedAllocate(size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size);
}
void operator delete(void* memory) noexcept { CountedRelease(memory); }
void operator delete[](void* memory) noexcept { CountedRelease(memory); }
void operator delete(void* memory, std::size_t) noexcept { CountedRelease(memory); }
void operator delete[](void* memory, std::size_t) noexcept { CountedRelease(memory); }
