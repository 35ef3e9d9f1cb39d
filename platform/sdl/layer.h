#pragma once
// Inside the layer: the state that its parts share. One thread, so no locks.
//
// Windows live until the program ends (or a test resets the layer): a
// destroyed window keeps its record, marked destroyed, so that calls on its
// handle fail cleanly and the SDL objects that DirectDraw and GDI calls may
// still name stay valid. Only EndProgram and TestResetPlatform free them.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ddraw.h"
#include "platform/sdl/indexed_scale.h"
#include "platform/sdl/present_path.h"
#include "platform/sdl/settings.h"
#include "platform/testing.h"
#include "platform/win32.h"

struct PlatformInstance {};

struct PlatformIcon {
    int resource;
};

struct PlatformCursor {
    int resource;
};

struct PlatformDeviceContext {
    HPALETTE selected;  // the default palette again at every BeginPaint
};

// Spaces presents by the display's refresh period where the present itself
// does not wait for the refresh. Where it does, presents are already a period
// apart when they reach the pacer, which then never waits.
struct PresentPacer {
    bool enabled = false;   // off with SDL_RENDER_VSYNC=0
    uint64_t period = 0;    // in SDL performance-counter ticks
    uint64_t deadline = 0;  // the earliest time of the next present; 0 before the first
};

enum class Pacing { Paced, Immediate };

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

struct PlatformWindow {
    WNDPROC procedure = nullptr;
    SDL_Window* sdlWindow = nullptr;
    // The texture path has a renderer and the textures; the surface path
    // none of them, since SDL lets a window have a renderer or a surface.
    PresentPath path = PresentPath::Texture;
    SDL_Renderer* renderer = nullptr;
    SurfaceState surfaceState;
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    // A captioned window shows its client area at scale x its size; the SDL
    // window is that large, and pointer positions are mapped back.
    int32_t scale = 1;
    bool visible = false;
    bool minimized = false;
    bool destroyed = false;
    bool needsPaint = false;  // the update region is not empty
    // A peek or fetch has already reported the paint that needsPaint asks for;
    // WaitMessage then waits for something newer.
    bool paintReported = false;
    PlatformDeviceContext deviceContext{};

    // What the GDI calls drew, 0xAARRGGBB, client size; on the texture path
    // the client texture mirrors it.
    std::vector<uint32_t> clientPixels;
    SDL_Texture* clientTexture = nullptr;

    // Exclusive full-screen mode: frames come from DirectDraw, scaled to the
    // window; the client picture is not shown meanwhile.
    bool exclusive = false;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    std::vector<uint32_t> framePixels;
    SDL_Texture* frameTexture = nullptr;

    PresentPacer pacer;
    // Presents and the performance counter at the first and the last, for
    // DEMO_PRESENT_REPORT's rate.
    int64_t presents = 0;
    uint64_t firstPresent = 0;
    uint64_t lastPresent = 0;
};

namespace layer {

struct WindowClass {
    std::string name;
    WNDPROC procedure;
};

// Per virtual key: which of its physical sources are down (bit 0 the left or
// only one, bit 1 the right), and whether one was pressed since the last query.
struct KeyRecord {
    uint8_t downSources = 0;
    bool pressed = false;
};

struct LayerState {
    std::vector<std::unique_ptr<PlatformWindow>> windows;
    std::vector<WindowClass> classes;
    // Posted messages, oldest first; WM_QUIT and WM_PAINT are made on fetching.
    // A vector, which keeps its capacity: a deque would allocate and free a
    // block every few messages for as long as the pointer moves.
    std::vector<MSG> queue;
    bool quitPosted = false;
    WPARAM quitCode = 0;
    // The application is active while one of its windows has the focus and
    // the user has not paused it (P): a pause is an inactive spell that keeps
    // the full screen's surfaces.
    bool applicationActive = false;
    bool focused = false;
    bool paused = false;
    // Layer keys pressed since the last pump: F12, and P an odd number of times.
    bool frameSaveAsked = false;
    bool pauseAsked = false;
    KeyRecord keys[256];
    std::string lastError;
    LayerSettings settings;
    const char* presentPath = "";  // of the window made last (present_path.h)

    // Test hooks.
    std::function<void(int64_t)> onPresent;
    std::function<void(int64_t)> onPeek;
    int64_t peeks = 0;
    std::function<void(int64_t)> onWait;
    int64_t waits = 0;
    // Off unless a test turns it on: the copy allocates, and programs never read it.
    bool recordFrames = false;
    // Where the next SetDIBitsToDevice copies its frame, as recordFrames
    // would; set only while F12's repaint runs.
    ShownFrame* capture = nullptr;
    bool failNextLock = false;
    int32_t surfacePitch = 0;
    int64_t framesShown = 0;
    ShownFrame lastFrame;
    LayerCounts counts;
};

extern LayerState state;

// video.cpp
bool StartVideo();   // false with SDL's reason kept
bool StartEvents();  // SDL's event queue alone, for waiting and test events
void Fail(const std::string& reason);
// SDL_GetError() is the reason, after the cause when the process is out of
// descriptors or memory; callers clear errno before the SDL call that failed.
void FailWithSdl();
void InitialisePacer(PlatformWindow* window);

// windows.cpp
PlatformWindow* LiveWindow(HWND window);  // null when destroyed or unknown
PlatformWindow* WindowFromSdl(uint32_t windowId);
LRESULT Send(PlatformWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
void DestroyWindow(PlatformWindow* window);
// Both send WM_ACTIVATEAPP when the application's activity changes.
void SetApplicationActive(bool focused);
void TogglePause();
void AskForPaint(PlatformWindow* window);  // the whole client area needs painting
void DestroyAllWindows();                // frees the SDL objects too
// The scale of a captioned window with this client area, from the settings:
// their scale, or the largest that fits the screen's work area.
int32_t ScaleForWindow(int32_t clientWidth, int32_t clientHeight);

// messages.cpp
void PumpEvents();
void Post(PlatformWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
void DropMessagesFor(PlatformWindow* window);

// keys.cpp
void PumpKeyEvents();  // only the key and button events, for GetAsyncKeyState
void UpdateKeys(const SDL_Event& event);
bool SdlKeyForVirtualKey(int virtualKey, SDL_Keycode* key, uint8_t* mouseButton);

// present.cpp
// Chooses the window's path (present_path.h) and makes what it needs; false
// with the reason kept. clientPixels is already of the client's size.
bool StartPresenting(PlatformWindow* window);
void StopPresenting(PlatformWindow* window);  // frees the renderer and the textures
// The exclusive mode's frames of this size from now on; false with the reason kept.
bool StartFrames(PlatformWindow* window, int32_t width, int32_t height);
void StopFrames(PlatformWindow* window);
void ClientPictureChanged(PlatformWindow* window);  // after the GDI calls drew into clientPixels
// What the window shows now, 0xAARRGGBB, of the window's size in pixels.
std::vector<uint32_t> ReadShownPixels(PlatformWindow* window, int32_t* width, int32_t* height);
void PresentClient(PlatformWindow* window, Pacing pacing);
// Shows an 8-bit frame through rgb (768 bytes) in the shown rectangle of the
// window's output, black around it.
void PresentIndexed(PlatformWindow* window, const IndexedFrame& frame, const uint8_t* rgb,
                    const FrameRectangle& shown, Pacing pacing);
// PresentIndexed of the exclusive mode's frame, fitted to the output with its aspect kept.
// indices: frameWidth x frameHeight bytes, rows pitch apart; rgb: 768 bytes.
void PresentFrame(PlatformWindow* window, const uint8_t* indices, int32_t pitch, const uint8_t* rgb,
                  Pacing pacing);
void FrameShown();  // counts the frame and calls the test's callback

// gdi.cpp
PlatformWindow* WindowOfContext(HDC context);
void DestroyAllGdiObjects();
std::vector<PALETTEENTRY> LogicalPaletteEntries(HPALETTE palette);  // empty unless live

// frame_save.cpp
void HandleLayerKeys();  // F12 and P pressed since the last pump

// direct_draw.cpp
// The frame on the exclusive window's screen; false when none is shown.
bool CopyExclusiveFrame(ShownFrame* frame);
void LoseExclusiveSurfaces();
void ShowExclusiveFrameAgain();  // after an exposure, unpaced
void DestroyAllDirectDrawObjects();
std::vector<ULONG> PaletteReferences();  // oldest palette first

}  // namespace layer
