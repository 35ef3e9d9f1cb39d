#pragma once
// The display of demo-ddraw: the whole screen in exclusive mode, switched to
// the frame's size at 8 bits per pixel, each frame resolved straight into the
// locked back buffer and flipped to the front.

#include <cstdint>
#include <string>

#include "display/window_settings.h"
#include "platform/ddraw.h"
#include "platform/win32.h"
#include "render/span_display.h"

class DirectDrawDisplay : public SpanDisplay {
public:
    // Creates and shows the full-screen window (settings' class, title and
    // instance) and takes the screen. When a step fails, setup stops there and
    // setupFailure says why; such a display shows no frames and is deleted.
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

    IDirectDrawSurface* primary = nullptr;
    IDirectDrawSurface* backBuffer = nullptr;  // part of primary's chain, never released alone
    IDirectDraw* directDraw = nullptr;
    HWND window = nullptr;
    bool flipped = false;      // a frame has reached the visible page
    std::string setupFailure;  // empty when the display can show frames
};
