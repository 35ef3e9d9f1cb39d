#pragma once
// What a display makes its window with. The shell registers the class and
// keeps the instance; the program's CreateDevices hands both to the display
// with the program's title and the options' scaling, so no display needs the
// shell.
//
// The scaling is the display's to do where the system is the platform
// (Windows). Over our own layer the layer scales the windows it makes
// (platform/core/settings.h), and the displays are handed these defaults,
// which show the frame 1:1.

#include <cstdint>

#include "platform/win32.h"

// How a picture scaled to a larger output fills it: the largest rectangle of
// the frame's aspect, or the largest whole multiple of the frame (crisp
// pixels); black around either.
enum class PictureFit { Aspect, WholeFactor };

// demo-ddraw: the whole screen, or a captioned window of the frame's size
// times the scale.
enum class ScreenUse { FullScreen, Window };

constexpr int32_t LargestDisplayScale = 8;

struct WindowSettings {
    const char* title = "";        // the window's caption
    const char* windowClass = "";  // a registered class, whose procedure gets the window's messages
    HINSTANCE instance = nullptr;  // the program's, as WinMain was given it

    // A captioned window's client area is scale x the frame each way, the
    // frame shown nearest-neighbour and pointer positions divided back.
    int32_t scale = 1;
    // Instead of scale: the largest of 1 .. LargestDisplayScale whose window
    // fits the screen's work area.
    bool scaleToFit = false;
    ScreenUse screenUse = ScreenUse::FullScreen;
    PictureFit fit = PictureFit::Aspect;
};
