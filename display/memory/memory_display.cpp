/*
 * Keeps the resolved frame and its palette in heap memory for copying out, where Present replaces
 * the palette only when ResolveFrame returns true and otherwise leaves the colours as they are.
 */
#include "display/memory/memory_display.h"

#include <cstring>
#include <new>

#include "base/out_of_memory.h"

MemoryDisplay::MemoryDisplay(int32_t width, int32_t height)
    : SpanDisplay(width, height), frame(nullptr), palette(), presentCount(0) {
    // The parameters hide the members of the same name; this-> takes the sizes after SpanDisplay's
    // clamping.
    const size_t bytes = static_cast<size_t>(this->width) * static_cast<size_t>(this->height);
    const OutOfMemoryTask task("making the frame in memory");
    frame = new (std::nothrow) uint8_t[bytes]();
    if (frame == nullptr) StopOutOfMemory(task.task, static_cast<int64_t>(bytes));
}

MemoryDisplay::~MemoryDisplay() { delete[] frame; }

void MemoryDisplay::Present() {
    if (ResolveFrame(frame, width)) std::memcpy(palette, shownPalette, sizeof palette);
    ++presentCount;
}

void MemoryDisplay::SetPalette(const uint8_t* rgb) {
    std::memcpy(palette, KeepScenePalette(rgb), sizeof palette);
}

bool MemoryDisplay::CopyShownFrame(FrameCopy* copy, std::string* why) const {
    why->clear();
    // False with an empty reason means nothing has been presented yet.
    if (presentCount == 0) return false;
    copy->width = width;
    copy->height = height;
    copy->pixels.assign(frame, frame + static_cast<size_t>(width) * static_cast<size_t>(height));
    std::memcpy(copy->palette, palette, sizeof copy->palette);
    return true;
}
