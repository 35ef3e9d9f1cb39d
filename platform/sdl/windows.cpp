// Native windows over SDL windows, each presenting by its own path.

#include <errno.h>

#include "platform/sdl/sdl_layer.h"

namespace layer {

// Queued events can outlive their window, so callers must expect null: destroyed records are
// passed over even while they remain in the list.
PlatformWindow* WindowFromSdl(uint32_t windowId) {
    for (const auto& record : state.windows) {
        if (!record->destroyed && record->native && record->native->sdlWindow &&
            SDL_GetWindowID(record->native->sdlWindow) == windowId) {
            return record.get();
        }
    }
    return nullptr;
}

// The scale enlarges only the SDL window: 320 x 200 at scale 2 opens 640 x 400, while
// StartPresenting still receives 320 x 200. The caller owns the result and gives it back through
// DestroyNativeWindow.
NativeWindow* CreateNativeWindow(const char* title, int x, int y, int32_t clientWidth,
                                 int32_t clientHeight, int32_t scale, bool captioned) {
    // Each axis is tested by itself, so one may be left to the window system while the other is
    // fixed.
    const int clientX = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
    const int clientY = y == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;
    // Created hidden, so nothing flashes up if StartPresenting then fails; ShowNativeWindow
    // reveals it.
    const Uint32 flags = SDL_WINDOW_HIDDEN | (captioned ? 0u : Uint32{SDL_WINDOW_BORDERLESS});
    errno = 0;
    SDL_Window* sdlWindow = SDL_CreateWindow(title, clientX, clientY, clientWidth * scale,
                                             clientHeight * scale, flags);
    if (sdlWindow == nullptr) {
        FailWithSdl();
        return nullptr;
    }
    auto* native = new NativeWindow;
    native->sdlWindow = sdlWindow;
    // StartPresenting keeps its own reason on failure, so only the window and the record are
    // undone here.
    if (!StartPresenting(native, clientWidth, clientHeight)) {
        SDL_DestroyWindow(sdlWindow);
        delete native;
        return nullptr;
    }
    InitialisePacer(native);
    return native;
}

void DestroyNativeWindow(NativeWindow* native) {
    // The renderer and textures depend on the SDL window, so they go before it.
    StopPresenting(native);
    if (native->sdlWindow) SDL_DestroyWindow(native->sdlWindow);
    delete native;
}

void ShowNativeWindow(PlatformWindow* window) {
    SDL_Window* sdlWindow = window->native->sdlWindow;
    SDL_ShowWindow(sdlWindow);
    // Showing alone does not undo minimizing.
    if (window->minimized) SDL_RestoreWindow(sdlWindow);
    SDL_RaiseWindow(sdlWindow);
}

void HideNativeWindow(PlatformWindow* window) {
    // Releases the grab first, so a hidden window does not keep the pointer confined.
    SDL_SetWindowGrab(window->native->sdlWindow, SDL_FALSE);
    SDL_HideWindow(window->native->sdlWindow);
}

void MinimizeNativeWindow(PlatformWindow* window) { SDL_MinimizeWindow(window->native->sdlWindow); }

bool EnterFullScreen(PlatformWindow* window) {
    errno = 0;
    // This mode keeps the desktop's resolution and stretches the window over it. The grab follows
    // only on success, so a failure leaves the input free.
    if (SDL_SetWindowFullscreen(window->native->sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        FailWithSdl();
        return false;
    }
    SDL_SetWindowGrab(window->native->sdlWindow, SDL_TRUE);
    return true;
}

void LeaveFullScreen(PlatformWindow* window) {
    FreeFrame(window);
    SDL_SetWindowGrab(window->native->sdlWindow, SDL_FALSE);
    SDL_SetWindowFullscreen(window->native->sdlWindow, 0);
}

bool ResizeFrame(PlatformWindow* window, int32_t width, int32_t height) {
    return StartFrames(window->native, width, height);
}

void FreeFrame(PlatformWindow* window) { StopFrames(window->native); }

void ShowFrameInWindow(PlatformWindow* window, int32_t width, int32_t height) {
    SDL_Window* sdlWindow = window->native->sdlWindow;
    SDL_SetWindowBordered(sdlWindow, SDL_TRUE);
    SDL_SetWindowSize(sdlWindow, width, height);
    // Centring comes after resizing because SDL works out the centred position from the window's
    // current size.
    SDL_SetWindowPosition(sdlWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// In full screen this is the size of the desktop, not of the program's frame.
void OutputSize(PlatformWindow* window, int32_t* width, int32_t* height) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window->native->sdlWindow, &w, &h);
    *width = w;
    *height = h;
}

}  // namespace layer
