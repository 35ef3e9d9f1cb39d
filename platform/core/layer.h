#pragma once
// Inside the layer: the state that its parts share, and the seam between
// what every implementation shares (platform/core/) and what talks to one
// system (platform/sdl/, platform/web/). One thread, so no locks.
//
// Windows live until the program ends (or a test resets the layer): a
// destroyed window keeps its record, marked destroyed, so that calls on its
// handle fail cleanly and the native objects that DirectDraw and GDI calls may
// still name stay valid. Only EndProgram and TestResetPlatform free them.
//
// Pixels the core hands to an implementation are 32-bit words in the
// implementation's own order, made by NativeColour, or a full-screen page's
// 8-bit indices with its colours, which the implementation converts as it
// shows them (in one pass with the scaling where it can).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ddraw.h"
#include "platform/core/indexed_scale.h"
#include "platform/core/settings.h"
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

enum class Pacing { Paced, Immediate };

namespace layer {
struct NativeWindow;  // defined by each implementation
}

struct PlatformWindow {
    WNDPROC procedure = nullptr;
    layer::NativeWindow* native = nullptr;
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    // A captioned window shows its client area at scale x its size; the
    // native window is that large, and pointer positions are mapped back.
    int32_t scale = 1;
    bool visible = false;
    bool minimized = false;
    bool destroyed = false;
    bool needsPaint = false;  // the update region is not empty
    // A peek or fetch has already reported the paint that needsPaint asks for;
    // WaitMessage then waits for something newer.
    bool paintReported = false;
    PlatformDeviceContext deviceContext{};

    // What the GDI calls drew, native colours, client size.
    std::vector<uint32_t> clientPixels;

    // Exclusive full-screen mode: frames come from DirectDraw, scaled to the
    // window; the client picture is not shown meanwhile.
    bool exclusive = false;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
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
    // The application is active while one of its windows has the focus.
    bool applicationActive = false;
    KeyRecord keys[256];
    std::string lastError;
    LayerSettings settings;
    // How the window made last presents, the implementation's word (lifetime.h).
    const char* presentPath = "";

    // Test hooks.
    std::function<void(int64_t)> onPresent;
    std::function<void(int64_t)> onPeek;
    int64_t peeks = 0;
    std::function<void(int64_t)> onWait;
    int64_t waits = 0;
    // Off unless a test turns it on: the copy allocates, and programs never read it.
    bool recordFrames = false;
    bool failNextLock = false;
    bool refuseDisplayModes = false;
    int32_t surfacePitch = 0;
    int64_t framesShown = 0;
    ShownFrame lastFrame;
    LayerCounts counts;
};

extern LayerState state;

// --- The core (platform/core/) ---

void Fail(const std::string& reason);

// windows.cpp
PlatformWindow* LiveWindow(HWND window);  // null when destroyed or unknown
LRESULT Send(PlatformWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
void DestroyWindow(PlatformWindow* window);
// Sends WM_ACTIVATEAPP when the application's activity changes.
void SetApplicationActive(bool focused);
void AskForPaint(PlatformWindow* window);  // the whole client area needs painting
void DestroyAllWindows();                // frees the native objects too
// The scale of a captioned window with this client area, from the settings:
// their scale, or the largest that fits the screen's work area.
int32_t ScaleForWindow(int32_t clientWidth, int32_t clientHeight);

// messages.cpp: what an implementation's events become. Each only queues or
// records; none calls a window procedure but SetApplicationActive's message.
void Post(PlatformWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
void DropMessagesFor(PlatformWindow* window);
// (x, y) in the window's output pixels; in full screen mapped to the frame.
void PointerMoved(PlatformWindow* window, int32_t x, int32_t y);
void FocusChanged(PlatformWindow* window, bool gained);
void Exposed(PlatformWindow* window);
void Minimized(PlatformWindow* window);
void Restored(PlatformWindow* window);
void CloseRequested(PlatformWindow* window);
void QuitRequested();  // every window is asked to close

// keys.cpp: sourceBit 1 for the left or only key, 2 for the right one. A key
// also posts WM_KEYDOWN (lParam bit 30 set for a repeat) or WM_KEYUP to the
// window that has the keyboard, when it is known (window not null); a mouse
// button changes the key state alone.
void KeyChanged(PlatformWindow* window, int virtualKey, uint8_t sourceBit, bool down,
                bool repeat);
void ButtonChanged(int virtualKey, bool down);

// gdi.cpp
PlatformWindow* WindowOfContext(HDC context);
void DestroyAllGdiObjects();
std::vector<PALETTEENTRY> LogicalPaletteEntries(HPALETTE palette);  // empty unless live

// direct_draw.cpp
void LoseExclusiveSurfaces();
void ShowExclusiveFrameAgain();  // after an exposure, unpaced
void DestroyAllDirectDrawObjects();
std::vector<ULONG> PaletteReferences();  // oldest palette first

void FrameShown();  // counts the frame and calls the test's callback

// --- Each implementation (platform/sdl/, platform/web/) ---

bool StartVideo();   // false with the system's reason kept
bool StartEvents();  // the event queue alone, for waiting and test events
bool ScreenSize(int32_t* width, int32_t* height);  // false with the reason kept
uint32_t NativeColour(uint8_t red, uint8_t green, uint8_t blue);

// The screen's area that windows may take (without the desktop's panels);
// false when the system cannot tell.
bool WorkAreaSize(int32_t* width, int32_t* height);

// A hidden window whose client area is clientWidth x clientHeight, shown at
// scale x that size; x and y may be CW_USEDEFAULT. Null with the reason kept.
NativeWindow* CreateNativeWindow(const char* title, int x, int y, int32_t clientWidth,
                                 int32_t clientHeight, int32_t scale, bool captioned);
void DestroyNativeWindow(NativeWindow* native);
void ShowNativeWindow(PlatformWindow* window);  // shown, restored and raised
void HideNativeWindow(PlatformWindow* window);  // and lets the pointer go
void MinimizeNativeWindow(PlatformWindow* window);
// Exclusive full-screen mode, the pointer held; false with the reason kept.
bool EnterFullScreen(PlatformWindow* window);
// Back to the window as it was made, the pointer let go, the frame freed;
// also after the full-screen mode ran in a window.
void LeaveFullScreen(PlatformWindow* window);
// Makes ready to show a full-screen frame of width x height, replacing any
// other; false with the reason kept and the earlier frame left as it was.
bool ResizeFrame(PlatformWindow* window, int32_t width, int32_t height);
void FreeFrame(PlatformWindow* window);
// The settings' full-screen mode in a window: a captioned window whose
// output is width x height, centred on the screen.
void ShowFrameInWindow(PlatformWindow* window, int32_t width, int32_t height);
// The output the full-screen frame is scaled to, in the pointer's pixels.
void OutputSize(PlatformWindow* window, int32_t* width, int32_t* height);

void ClientChanged(PlatformWindow* window);  // clientPixels were drawn
// Shows the client picture at the top-left at the window's scale, or the
// full-screen frame (frameWidth x frameHeight indices) through rgb (768
// bytes), scaled with its aspect kept; Paced waits for the display's refresh.
void PresentClient(PlatformWindow* window, Pacing pacing);
void PresentFrame(PlatformWindow* window, const IndexedFrame& frame, const uint8_t* rgb,
                  Pacing pacing);

// Feeds the system's events into the core: all of them, or (PumpKeyEvents,
// for GetAsyncKeyState) only keys and buttons.
void PumpEvents();
void PumpKeyEvents();
// Sleeps until an event may be waiting, or timeoutMs have passed (negative:
// no limit); the next pump takes it.
void WaitForEvent(int timeoutMs);
// The start of every wait for messages (WaitMessage, MsgWaitForMultipleObjects):
// counts it and calls the test's hook; true when something new already waits,
// so that the wait returns at once. In the core.
bool BeginWait();
void ShutDown();  // after every window is gone

}  // namespace layer
