#pragma once
// The display of demo-ddraw: the whole screen in exclusive mode, switched to
// the frame's size at 8 bits per pixel, each frame resolved straight into the
// locked back buffer and flipped to the front.
//
// On a screen that cannot take that mode (SetDisplayMode or the page chain
// fails) the desktop keeps its mode and the display shows the frame through
// GDI instead: the same full-screen window, the frame scaled into the centred
// rectangle of its aspect (or, with the settings' WholeFactor fit, at the
// largest whole factor) with black bars (display/ddraw/desktop_picture.h).
// DEMO_PRESENT_REPORT=1 makes it say so on standard error, with the reason.
//
// In a window (the settings' ScreenUse::Window) the frame takes the same way
// through GDI, into a captioned window whose client area is the frame times
// the settings' scale, and DirectDraw is never asked for: its windowed mode
// would put the frame on a primary surface in the desktop's format, which
// an 8-bit surface reaches only through a conversion of our own anyway.

#include <cstdint>
#include <string>
#include <vector>

#include "display/ddraw/desktop_picture.h"
#include "display/window_settings.h"
#include "platform/ddraw.h"
#include "platform/win32.h"
#include "render/span_display.h"

class DirectDrawDisplay : public SpanDisplay {
public:
    // Creates and shows the full-screen window (settings' class, title and
    // instance) and takes the screen; or, in a window, shows that window.
    // When a step fails, setup stops there and setupFailure says why, naming
    // the DirectDraw call and its result code; such a display shows no frames
    // and is deleted. A failure from
    // SetDisplayMode on gives the screen back and shows the frame on the
    // desktop instead (desktopReason says why).
    DirectDrawDisplay(int32_t width, int32_t height, const WindowSettings& settings);
    // Releases what was obtained, primary before directDraw, then minimizes
    // the window.
    ~DirectDrawDisplay() override;

    // Restores lost surfaces, resolves into the back buffer at its pitch with
    // the overlay over it (SpanDisplay::ResolveFrame), puts the palette it
    // needs in force and flips; a frame whose Lock fails is dropped.
    void Present() override;
    // Makes a DirectDraw palette of rgb (or of the overlay's palette while its
    // frame is shown) and attaches it to the primary surface, which becomes
    // its only holder.
    void SetPalette(const uint8_t* rgb) override;
    // The palette step of SetPalette, also for an overlay's palette.
    void ApplyPalette(const uint8_t* rgb);
    // The visible page, read through a lock of the primary surface, and the
    // palette attached to it; none before the first flip.
    bool CopyShownFrame(FrameCopy* copy, std::string* why) const override;
    // On the desktop: the bars once, when the window asks for all of it, and
    // the scaled frame. Nothing while DirectDraw flips.
    void Paint() override;
    // On the desktop, the screen pixel's frame pixel (DesktopPicture); else
    // the position as it is.
    void ClientToFrame(int32_t* x, int32_t* y) const override;

    IDirectDrawSurface* primary = nullptr;
    IDirectDrawSurface* backBuffer = nullptr;  // part of primary's chain, never released alone
    IDirectDraw* directDraw = nullptr;
    HWND window = nullptr;
    bool flipped = false;      // a frame has reached the visible page
    std::string setupFailure;  // empty when the display can show frames

    // The desktop's way through GDI, taken when desktopReason is not empty:
    // why the screen could not be taken, or that a window was asked for.
    std::string desktopReason;
    PictureFit pictureFit = PictureFit::Aspect;
    DesktopPicture desktopPicture;
    std::vector<uint8_t> desktopFrame;  // width x height, the frame resolved
    BITMAPINFO256 desktopBitmap{};      // the scaled picture's header and colour table
    HPALETTE desktopPalette = nullptr;

private:
    // Releases DirectDraw, leaving the desktop's mode, and sets up the desktop's
    // way in the full-screen window, the bars painted black at once.
    void ShowOnDesktop(const std::string& reason);
    // The captioned window of the frame's size times the settings' scale,
    // shown through GDI.
    void ShowInWindow(const WindowSettings& settings);
    // The desktop's way on the window's output of outputWidth x outputHeight;
    // false, with setupFailure set, when there is none.
    bool ShowThroughGdi(const std::string& reason, int32_t outputWidth, int32_t outputHeight);
    void PresentOnDesktop();
    void ApplyDesktopPalette(const uint8_t* rgb);
};
