// The desktop's way of DirectDrawDisplay (direct_draw_display.h): the frame
// resolved into memory, scaled into the centred rectangle and copied through
// GDI to the full-screen window, or to the captioned one.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/ddraw/direct_draw_display.h"
#include "display/gdi_colours.h"
#include "display/window_scale.h"

namespace {

bool ReportWanted() {
    const char* value = std::getenv("DEMO_PRESENT_REPORT");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace

void DirectDrawDisplay::ShowOnDesktop(const std::string& reason) {
    if (primary) primary->Release();
    primary = nullptr;
    backBuffer = nullptr;
    // Releasing the object gives the screen back in the desktop's mode.
    directDraw->Release();
    directDraw = nullptr;

    const int32_t screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int32_t screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (!ShowThroughGdi(reason, screenWidth, screenHeight)) return;
    if (ReportWanted()) {
        const ScreenRectangle& shown = desktopPicture.Shown();
        std::fprintf(stderr,
                     "demo-ddraw: the frame is shown through GDI on the desktop's %dx%d screen, "
                     "scaled to %dx%d at (%d, %d): %s\n",
                     screenWidth, screenHeight, shown.w, shown.h, shown.x, shown.y,
                     reason.c_str());
    }
}

void DirectDrawDisplay::ShowInWindow(const WindowSettings& settings) {
    const int32_t scale = WindowScale(settings, width, height, WS_CAPTION);
    window = CreateCaptionedWindow(settings, width * scale, height * scale);
    if (window == nullptr) {
        setupFailure = GetLastPlatformError();
        return;
    }
    UpdateWindow(window);
    if (!ShowThroughGdi("a window was asked for (--window)", width * scale, height * scale)) return;
    if (ReportWanted()) {
        std::fprintf(stderr,
                     "demo-ddraw: the frame is shown through GDI in a window of %dx%d: %s\n",
                     width * scale, height * scale, desktopReason.c_str());
    }
}

bool DirectDrawDisplay::ShowThroughGdi(const std::string& reason, int32_t outputWidth,
                                       int32_t outputHeight) {
    if (!desktopPicture.Fit(outputWidth, outputHeight, width, height, pictureFit)) {
        setupFailure = reason + "; the window has no size to show the frame in";
        return false;
    }
    desktopReason = reason;
    desktopFrame.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const ScreenRectangle& shown = desktopPicture.Shown();
    BITMAPINFOHEADER& header = desktopBitmap.bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = shown.w;
    header.biHeight = -shown.h;  // top-down
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BI_RGB;
    // The bars: the class's black background, erased once for the whole window.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    return true;
}

void DirectDrawDisplay::PresentOnDesktop() {
    if (ResolveFrame(desktopFrame.data(), width)) ApplyDesktopPalette(shownPalette);
    desktopPicture.Scale(desktopFrame.data(), width);
    flipped = true;
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

void DirectDrawDisplay::ApplyDesktopPalette(const uint8_t* rgb) {
    if (desktopPalette) DeleteObject(desktopPalette);
    desktopPalette = MakeGdiColours(rgb, desktopBitmap.bmiColors);
}

void DirectDrawDisplay::Paint() {
    if (desktopReason.empty()) return;
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    HPALETTE previous = nullptr;
    if (desktopPalette) previous = SelectPalette(context, desktopPalette, FALSE);
    RealizePalette(context);
    const ScreenRectangle& shown = desktopPicture.Shown();
    // A top-down bitmap shown whole: source y and first scan line 0
    // (platform/win32.h).
    SetDIBitsToDevice(context, shown.x, shown.y, static_cast<DWORD>(shown.w),
                      static_cast<DWORD>(shown.h), 0, 0, 0, static_cast<UINT>(shown.h),
                      desktopPicture.Pixels(), &desktopBitmap, DIB_RGB_COLORS);
    if (desktopPalette) SelectPalette(context, previous, FALSE);
    EndPaint(window, &paint);
}

void DirectDrawDisplay::ClientToFrame(int32_t* x, int32_t* y) const {
    if (!desktopReason.empty()) desktopPicture.ScreenToFrame(*x, *y, x, y);
}
