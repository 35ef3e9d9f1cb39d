#pragma once
// Test hooks of the platform layer: tests act through these as a user and the
// system would, and read back what reached the screen. Programs never include
// this header.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ddraw.h"
#include "platform/win32.h"

// Messages the layer makes that no program names.
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;

// Events go into SDL's queue as the real ones would and take effect at the next
// pump (PeekMessageA, GetMessageA; GetAsyncKeyState for keys and buttons). They
// start SDL's event system if nothing has yet. Once it runs and the window
// exists, another thread may inject them while the program waits in
// WaitMessage (SDL's queue takes events from any thread, and a waiting
// program changes no window); that ends the wait as a real event would.

enum class KeyAction { Press, Repeat, Release };

// virtualKey: one of the VK_ codes of platform/win32.h; VK_CONTROL and VK_MENU
// act as their left-hand key, VK_LBUTTON and VK_RBUTTON as mouse buttons.
void TestKey(int virtualKey, KeyAction action);

// The pointer at (x, y) in the window's own pixels (before any full-screen
// scaling is undone).
void TestMovePointer(HWND window, int32_t x, int32_t y);

enum class FocusChange { Gained, Lost };
void TestFocus(HWND window, FocusChange change);

void TestExpose(HWND window);
void TestRequestClose(HWND window);
void TestRequestQuit();  // what SDL sends on SIGINT or SIGTERM

// The window made last, destroyed or not; null when none was.
HWND TestNewestWindow();

// Called after every frame shown: each Flip and each SetDIBitsToDevice copy,
// with the count of such frames since the last reset (1 for the first). The
// callback may inject events; an empty function removes it.
void TestOnPresent(std::function<void(int64_t frame)> callback);

// Called at the start of every PeekMessageA, with the count of such calls since
// the last reset (1 for the first): a test's foothold in a loop that shows no
// frames. Events it injects are pumped by that same call.
void TestOnPeek(std::function<void(int64_t peek)> callback);

// Called at the start of every WaitMessage, before it looks for anything new,
// with the count of such calls since the last reset (1 for the first). Events
// it injects end that wait.
void TestOnWait(std::function<void(int64_t wait)> callback);

// The next Lock, of any surface, fails.
void TestFailNextLock();

// SetDisplayMode fails from now on, as on a screen that takes no mode but
// the desktop's.
void TestRefuseDisplayModes();

// Takes the flipping chain's memory away, as losing the screen would.
void TestLoseSurfaces();

// The pitch of the surfaces created from now on, at least their width; 0 for
// the width itself.
void TestSetBackBufferPitch(int32_t pitch);

struct ShownFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width x height palette indices, top row first
    std::array<uint8_t, 768> palette{};  // the palette in force, red, green, blue
};

// Whether frames shown from now on are copied for TestLastFrame. Off after
// every reset: the copy allocates, so the programs never make it.
enum class FrameRecording { Off, On };
void TestRecordFrames(FrameRecording recording);

// The last frame shown while recording was on: the primary surface after a
// Flip (or a new palette), or the rectangle that SetDIBitsToDevice copied,
// with the bitmap's colour table. Empty (0 x 0) when none was.
const ShownFrame& TestLastFrame();

struct LayerCounts {
    int64_t locks = 0;          // successful Locks
    int64_t failedLocks = 0;
    int64_t unlocks = 0;
    int64_t flips = 0;          // successful Flips
    int64_t pacedPresents = 0;  // presents spaced by the refresh period
    int64_t restores = 0;       // Restores of a lost chain
    int64_t bitmapCopies = 0;   // SetDIBitsToDevice calls that copied rows
    int64_t paletteSelections = 0;    // SelectPalette calls
    int64_t paletteRealizations = 0;  // RealizePalette calls
    int64_t liveSurfaces = 0;
    int64_t liveDirectDrawPalettes = 0;
    int64_t liveDirectDraws = 0;
    int64_t liveLogicalPalettes = 0;
};
LayerCounts TestCounts();

// The entries of a live logical palette; empty for any other handle.
std::vector<PALETTEENTRY> TestLogicalPaletteEntries(HPALETTE palette);

// The reference count of every live DirectDraw palette, oldest first.
std::vector<ULONG> TestPaletteReferences();

// The size of the SDL window behind a live window: its client area. False for
// a window that is gone.
bool TestClientSize(HWND window, int32_t* width, int32_t* height);

// The window's picture as 0xAARRGGBB, width x height of the renderer's output,
// read back from the renderer. Meaningful right after a present on a renderer
// that keeps its picture, as the software renderer of the dummy driver does.
std::vector<uint32_t> TestReadWindowPixels(HWND window, int32_t* width, int32_t* height);

// Destroys every window, class, object and message, zeroes the counts, clears
// the hooks and shuts SDL down, so the next test starts as a fresh program.
// Objects still held by the caller are invalid afterwards.
void TestResetPlatform();
