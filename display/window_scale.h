#pragma once
// A display's captioned window: its scale, as the settings ask (theirs, or
// the largest whose window, the frame's size times it with the caption and
// frame around, fits the screen's work area), and the window itself.

#include <cstdint>

#include "display/window_settings.h"
#include "platform/win32.h"

// 1 when the work area cannot be told or even 1 does not fit.
inline int32_t WindowScale(const WindowSettings& settings, int32_t width, int32_t height,
                           DWORD style) {
    if (!settings.scaleToFit) return settings.scale;
    RECT area{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) return 1;
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int64_t spareWidth = int64_t{area.right} - area.left - (frame.right - frame.left);
    const int64_t spareHeight = int64_t{area.bottom} - area.top - (frame.bottom - frame.top);
    int32_t scale = 1;
    while (scale < LargestDisplayScale && int64_t{width} * (scale + 1) <= spareWidth &&
           int64_t{height} * (scale + 1) <= spareHeight) {
        ++scale;
    }
    return scale;
}

// The captioned window whose client area is clientWidth x clientHeight,
// shown; null when the system refuses it (GetLastError says why).
inline HWND CreateCaptionedWindow(const WindowSettings& settings, int32_t clientWidth,
                                  int32_t clientHeight) {
    RECT outer{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&outer, WS_CAPTION, FALSE, 0);
    const HWND window = CreateWindowExA(
        0, settings.windowClass, settings.title, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
        CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr,
        nullptr, settings.instance, nullptr);
    if (window != nullptr) ShowWindow(window, SW_RESTORE);
    return window;
}
