// The layer's own keys: P pauses and resumes, F12 has the implementation save
// the frame shown. Nothing here runs unless one of them was pressed, so the
// per-frame path neither allocates nor touches a file.

#include "platform/core/layer.h"

namespace layer {
namespace {

PlatformWindow* ShownWindow() {
    for (auto it = state.windows.rbegin(); it != state.windows.rend(); ++it) {
        PlatformWindow* window = it->get();
        if (!window->destroyed && window->visible) return window;
    }
    return nullptr;
}

}  // namespace

// The full screen's visible page, or the window's picture as its program
// paints it once more (the bitmap it keeps is the frame on the screen).
bool CaptureShownFrame(ShownFrame* frame) {
    PlatformWindow* window = ShownWindow();
    if (window == nullptr) return false;
    if (window->exclusive) return CopyExclusiveFrame(frame);
    state.capture = frame;
    AskForPaint(window);
    Send(window, WM_PAINT, 0, 0);
    state.capture = nullptr;
    return frame->width > 0 && frame->height > 0;
}

void HandleLayerKeys() {
    if (state.pauseAsked) {
        state.pauseAsked = false;
        TogglePause();
    }
    if (state.frameSaveAsked) {
        state.frameSaveAsked = false;
        SaveShownFrame();
    }
}

}  // namespace layer
