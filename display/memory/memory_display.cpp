#include "display/memory/memory_display.h"

#include <cstring>
#include <new>

#include "base/out_of_memory.h"

MemoryDisplay::MemoryDisplay(int32_t width, int32_t height)
    : SpanDisplay(width, height), frame(nullptr), palette(), presentCount(0) {
    const size_t bytes = static_cast<size_t>(this->width) * static_cast<size_t>(this->height);
    const OutOfMemoryTask task("making the frame in memory");
    frame = new (std::nothrow) uint8_t[bytes]();
    if (frame == nullptr) StopOutOfMemory(task.task, static_cast<int64_t>(bytes));
}

MemoryDisplay::~MemoryDisplay() { delete[] frame; }

void MemoryDisplay::Present() {
    ResolveRows(frame, width);
    ++presentCount;
}

void MemoryDisplay::SetPalette(const uint8_t* rgb) { std::memcpy(palette, rgb, sizeof palette); }
