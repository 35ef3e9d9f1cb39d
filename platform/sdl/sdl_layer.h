#pragma once
// Inside the implementation over SDL2: a window's SDL objects and what the
// SDL files share. The core's half of the layer is platform/core/layer.h.

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/core/indexed_scale.h"
#include "platform/core/layer.h"
#include "platform/core/letterbox.h"
#include "platform/sdl/present_path.h"

namespace layer {

// Spaces presents by the display's refresh period where the present itself
// does not wait for the refresh. Where it does, presents are already a period
// apart when they reach the pacer, which then never waits.
struct PresentPacer {
    bool enabled = false;   // off with SDL_RENDER_VSYNC=0 or the settings' vertical sync off
    uint64_t period = 0;    // in SDL performance-counter ticks
    uint64_t deadline = 0;  // the earliest time of the next present; 0 before the first
};

// What the window-surface path last drew around the picture: the bars stay
// black until the surface is made again.
struct SurfaceState {
    SDL_Surface* surface = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    ScaleMap map;
    // A captioned window's client row widened to its scale (the surface path
    // at a scale above 1); sized at the first present.
    std::vector<uint32_t> wideRow;
};

struct NativeWindow {
    SDL_Window* sdlWindow = nullptr;
    // The texture path has a renderer and the textures; the surface path
    // none of them, since SDL lets a window have a renderer or a surface.
    PresentPath path = PresentPath::Texture;
    SDL_Renderer* renderer = nullptr;
    SurfaceState surfaceState;
    SDL_Texture* clientTexture = nullptr;  // mirrors the record's clientPixels
    // The full-screen frame in 0xAARRGGBB on the texture path, which the
    // frame texture mirrors; frame size.
    SDL_Texture* frameTexture = nullptr;
    std::vector<uint32_t> framePixels;
    PresentPacer pacer;
    // Presents and the performance counter at the first and the last, for
    // DEMO_PRESENT_REPORT's rate.
    int64_t presents = 0;
    uint64_t firstPresent = 0;
    uint64_t lastPresent = 0;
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

// present.cpp
// Chooses the window's path (present_path.h) and makes what it needs for a
// client area of clientWidth x clientHeight; false with the reason kept.
bool StartPresenting(NativeWindow* window, int32_t clientWidth, int32_t clientHeight);
void StopPresenting(NativeWindow* window);  // frees the renderer and the textures
// The full-screen frames of this size from now on; false with the reason kept.
bool StartFrames(NativeWindow* window, int32_t width, int32_t height);
void StopFrames(NativeWindow* window);
// Shows an 8-bit frame through rgb (768 bytes) in the shown rectangle of the
// window's output, black around it.
void PresentIndexed(PlatformWindow* window, const IndexedFrame& frame, const uint8_t* rgb,
                    const FrameRectangle& shown, Pacing pacing);
// What the window shows now, 0xAARRGGBB, of the window's size in pixels.
std::vector<uint32_t> ReadShownPixels(PlatformWindow* window, int32_t* width, int32_t* height);

}  // namespace layer
