#pragma once
// Inside the implementation over SDL2: a window's SDL objects and what the
// SDL files share. The core's half of the layer is platform/core/layer.h.

#include <SDL.h>

#include "platform/core/layer.h"

namespace layer {

// Spaces presents by the display's refresh period where the present itself
// does not wait for the refresh. Where it does, presents are already a period
// apart when they reach the pacer, which then never waits.
struct PresentPacer {
    bool enabled = false;   // off with SDL_RENDER_VSYNC=0
    uint64_t period = 0;    // in SDL performance-counter ticks
    uint64_t deadline = 0;  // the earliest time of the next present; 0 before the first
};

struct NativeWindow {
    SDL_Window* sdlWindow = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* clientTexture = nullptr;  // mirrors the record's clientPixels
    SDL_Texture* frameTexture = nullptr;   // mirrors framePixels in full screen
    PresentPacer pacer;
};

// video.cpp
// SDL_GetError() is the reason, after the cause when the process is out of
// descriptors or memory; callers clear errno before the SDL call that failed.
void FailWithSdl();
void InitialisePacer(NativeWindow* window);

// windows.cpp
PlatformWindow* WindowFromSdl(uint32_t windowId);

// keys.cpp
void UpdateKeys(const SDL_Event& event);
bool SdlKeyForVirtualKey(int virtualKey, SDL_Keycode* key, uint8_t* mouseButton);

}  // namespace layer
