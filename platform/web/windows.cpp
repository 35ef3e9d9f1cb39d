// The native window is the page's canvas "screen": its backing size is the
// client area, then the frame's size in full screen; the page's script
// (shell.html) sizes and places it: a captioned window at its scale, or at the
// largest whole factor that fits (fit, and always for the full screen),
// smaller only where even one is too large for the page.

#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/web/web_layer.h"

namespace layer {
namespace {

EM_JS(void, SizeCanvasOnPage, (int width, int height, int filled, int scale, int fit), {
    Module.demoPage.size(width, height, filled != 0, scale, fit != 0);
});

void SizeCanvas(int32_t width, int32_t height, bool filled, int32_t scale) {
    SizeCanvasOnPage(width, height, filled ? 1 : 0, scale, state.settings.scaleToFit ? 1 : 0);
}

EM_JS(void, ShowCanvas, (int shown), { Module.demoPage.show(shown != 0); });

}  // namespace

PlatformWindow* PageWindow() {
    // The newest live window owns the canvas.
    for (auto it = state.windows.rbegin(); it != state.windows.rend(); ++it) {
        if (!(*it)->destroyed && (*it)->native) return it->get();
    }
    return nullptr;
}

// The screen's work area is the browser's window.
bool WorkAreaSize(int32_t* width, int32_t* height) { return ScreenSize(width, height); }

NativeWindow* CreateNativeWindow(const char* title, int x, int y, int32_t clientWidth,
                                 int32_t clientHeight, int32_t scale, bool captioned) {
    // The page keeps its own title and places the canvas itself.
    (void)title, (void)x, (void)y;
    StartPageEvents();
    auto* native = new NativeWindow;
    native->captioned = captioned;
    native->backingWidth = clientWidth;
    native->backingHeight = clientHeight;
    SizeCanvas(clientWidth, clientHeight, !captioned, scale);
    return native;
}

void DestroyNativeWindow(NativeWindow* native) { delete native; }

void ShowNativeWindow(PlatformWindow* window) {
    (void)window;
    ShowCanvas(1);
}

void HideNativeWindow(PlatformWindow* window) {
    (void)window;
    ShowCanvas(0);
}

// A page cannot minimize itself: the window stays as it is.
void MinimizeNativeWindow(PlatformWindow* window) { (void)window; }

// The canvas already fills the page; the Fullscreen API needs a user's
// gesture, so the page enters it on its button or the F key.
bool EnterFullScreen(PlatformWindow* window) {
    (void)window;
    return true;
}

void LeaveFullScreen(PlatformWindow* window) {
    NativeWindow* native = window->native;
    native->backingWidth = window->clientWidth;
    native->backingHeight = window->clientHeight;
    SizeCanvas(native->backingWidth, native->backingHeight, !native->captioned, window->scale);
}

bool ResizeFrame(PlatformWindow* window, int32_t width, int32_t height) {
    NativeWindow* native = window->native;
    native->framePixels.assign(size_t(width) * size_t(height), NativeColour(0, 0, 0));
    native->backingWidth = width;
    native->backingHeight = height;
    SizeCanvas(width, height, true, 1);
    return true;
}

void FreeFrame(PlatformWindow* window) { window->native->framePixels = std::vector<uint32_t>(); }

// The full-screen frame in the page as a captioned window would show it: at
// the scale that made width x height of it.
void ShowFrameInWindow(PlatformWindow* window, int32_t width, int32_t height) {
    (void)height;
    const NativeWindow* native = window->native;
    SizeCanvas(native->backingWidth, native->backingHeight, false,
               native->backingWidth > 0 ? width / native->backingWidth : 1);
}

void OutputSize(PlatformWindow* window, int32_t* width, int32_t* height) {
    (void)window;
    double cssWidth = 0;
    double cssHeight = 0;
    emscripten_get_element_css_size("#screen", &cssWidth, &cssHeight);
    *width = static_cast<int32_t>(cssWidth);
    *height = static_cast<int32_t>(cssHeight);
}

}  // namespace layer
