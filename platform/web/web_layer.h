#pragma once
// Inside the implementation over the browser: the page's one canvas, id
// "screen", is the native window, and the page's events wait in a fixed
// array until the core's pump takes them. The core's half of the layer is
// platform/core/layer.h.

#include <cstdint>
#include <vector>

#include "platform/core/layer.h"

namespace layer {

struct NativeWindow {
    bool captioned = false;
    // The picture's size in the canvas's backing store.
    int32_t backingWidth = 0;
    int32_t backingHeight = 0;
    // The full-screen frame in the canvas's colours, frame size: made at the
    // mode's switch, so that showing a frame allocates nothing.
    std::vector<uint32_t> framePixels;
};

// What an html5 callback saw, kept until the next pump. Callbacks only add
// these: the window procedure is called from the program's own loop.
enum class PageEventKind : uint8_t { Key, Button, Pointer, Active, Inactive, Quit };

struct PageEvent {
    PageEventKind kind;
    bool down;       // Key, Button
    bool repeat;     // Key
    uint8_t sourceBit;
    int32_t virtualKey;  // Key, Button
    int32_t x;           // Pointer: in the canvas's backing pixels or CSS pixels, see events.cpp
    int32_t y;
};

// events.cpp
void StartPageEvents();  // registers the callbacks once
PlatformWindow* PageWindow();  // the live window shown in the canvas; null when none

}  // namespace layer
