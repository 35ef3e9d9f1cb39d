#pragma once
// The scale of a display's captioned window, as its settings ask: theirs, or
// the largest whose window (the frame's size times it, with the caption and
// frame around) fits the screen's work area.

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
