#pragma once
// A random stream of what a user and the system do to a running program,
// injected through the layer's test hooks: keys pressed, held, repeated and
// released (now and then all of them at once), the pointer anywhere, far
// outside the window and at the 16-bit limits included, the focus lost and
// regained in bursts, exposures, and in full screen lost surfaces and failed
// locks at random frames. Never a close request and never ESC: how the
// program ends is the caller's business.
//
// Events are spaced in time, not in loop passes: an inactive program waits in
// its loop and turns it only when something comes.

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "platform/win32.h"

using SoakClock = std::chrono::steady_clock;

struct FaultCounts {
    int64_t keyPresses = 0;
    int64_t keyRepeats = 0;
    int64_t keyReleases = 0;
    int64_t allKeysDown = 0;  // every key pressed in one pump
    int64_t allKeysUp = 0;
    int64_t pointerInside = 0;
    int64_t pointerOutside = 0;   // beyond the window, within 16 bits
    int64_t pointerAtLimits = 0;  // at or beyond the 16-bit limits
    int64_t focusBursts = 0;
    int64_t focusLosses = 0;
    int64_t exposures = 0;
    int64_t lostSurfaces = 0;
    int64_t failedLocks = 0;
};

// The keys the storm plays with; ESC is not among them.
constexpr int StormKeys[] = {VK_LEFT,   VK_RIGHT,   VK_UP,   VK_DOWN,    VK_SPACE,
                             VK_RETURN, VK_CONTROL, VK_MENU, VK_LBUTTON, VK_RBUTTON};
constexpr int StormKeyCount = sizeof StormKeys / sizeof StormKeys[0];

struct InputStorm {
    std::mt19937_64 random;
    bool fullScreen = false;  // lost surfaces and failed locks apply
    int32_t windowWidth = 0;  // the client area, in the window's own pixels
    int32_t windowHeight = 0;
    SoakClock::time_point nextEvent;
    bool focusLost = false;  // the storm took it and still has to give it back
    SoakClock::time_point regainFocusAt;
    int64_t nextSurfaceFault = 0;  // the frame after which a surface fault comes
    bool held[StormKeyCount] = {};
    FaultCounts counts;
};

void StartStorm(InputStorm& storm, uint64_t seed, bool fullScreen, SoakClock::time_point now);

// Called at the start of each loop pass: injects into window what is due by now.
void StormOnPass(InputStorm& storm, SoakClock::time_point now, HWND window);

// Called when the inactive program waits: the absence lasts until its time,
// then the focus comes back, which ends the wait.
void StormOnWait(InputStorm& storm, HWND window);

// Called after each frame shown.
void StormOnFrame(InputStorm& storm, int64_t frame);

// Releases every key held and gives the focus back.
void CalmStorm(InputStorm& storm, HWND window);

// "key presses 1203, key repeats 310, ...": every kind, in one line.
std::string DescribeFaults(const FaultCounts& counts, bool fullScreen);
