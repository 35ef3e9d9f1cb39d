// Native windows over SDL windows, each with its own renderer and textures.

#include <errno.h>

#include "platform/sdl/sdl_layer.h"

namespace layer {

PlatformWindow* WindowFromSdl(uint32_t windowId) {
    for (const auto& record : state.windows) {
        if (!record->destroyed && record->native && record->native->sdlWindow &&
            SDL_GetWindowID(record->native->sdlWindow) == windowId) {
            return record.get();
        }
    }
    return nullptr;
}

NativeWindow* CreateNativeWindow(const char* title, int x, int y, int32_t clientWidth,
                                 int32_t clientHeight, bool captioned) {
    const int clientX = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
    const int clientY = y == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;
    const Uint32 flags = SDL_WINDOW_HIDDEN | (captioned ? 0u : Uint32{SDL_WINDOW_BORDERLESS});
    errno = 0;
    SDL_Window* sdlWindow =
        SDL_CreateWindow(title, clientX, clientY, clientWidth, clientHeight, flags);
    if (sdlWindow == nullptr) {
        FailWithSdl();
        return nullptr;
    }
    // SDL_RENDER_VSYNC in the environment overrides the flag.
    SDL_Renderer* renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_PRESENTVSYNC);
    SDL_Texture* clientTexture = nullptr;
    if (renderer) {
        clientTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, clientWidth, clientHeight);
    }
    if (clientTexture == nullptr) {
        FailWithSdl();
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(sdlWindow);
        return nullptr;
    }
    auto* native = new NativeWindow;
    native->sdlWindow = sdlWindow;
    native->renderer = renderer;
    native->clientTexture = clientTexture;
    InitialisePacer(native);
    return native;
}

void DestroyNativeWindow(NativeWindow* native) {
    if (native->frameTexture) SDL_DestroyTexture(native->frameTexture);
    if (native->clientTexture) SDL_DestroyTexture(native->clientTexture);
    if (native->renderer) SDL_DestroyRenderer(native->renderer);
    if (native->sdlWindow) SDL_DestroyWindow(native->sdlWindow);
    delete native;
}

void ShowNativeWindow(PlatformWindow* window) {
    SDL_Window* sdlWindow = window->native->sdlWindow;
    SDL_ShowWindow(sdlWindow);
    if (window->minimized) SDL_RestoreWindow(sdlWindow);
    SDL_RaiseWindow(sdlWindow);
}

void HideNativeWindow(PlatformWindow* window) {
    SDL_SetWindowGrab(window->native->sdlWindow, SDL_FALSE);
    SDL_HideWindow(window->native->sdlWindow);
}

void MinimizeNativeWindow(PlatformWindow* window) { SDL_MinimizeWindow(window->native->sdlWindow); }

bool EnterFullScreen(PlatformWindow* window) {
    errno = 0;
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
    errno = 0;
    SDL_Texture* texture = SDL_CreateTexture(window->native->renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture == nullptr) {
        FailWithSdl();
        return false;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    FreeFrame(window);
    window->native->frameTexture = texture;
    return true;
}

void FreeFrame(PlatformWindow* window) {
    if (window->native->frameTexture) SDL_DestroyTexture(window->native->frameTexture);
    window->native->frameTexture = nullptr;
}

void OutputSize(PlatformWindow* window, int32_t* width, int32_t* height) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window->native->sdlWindow, &w, &h);
    *width = w;
    *height = h;
}

}  // namespace layer
