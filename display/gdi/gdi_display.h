#pragma once
// The display of demo-gdi: a captioned window whose client area is the frame
// times the settings' scale, and the frame kept as a top-down 8-bit bitmap
// with its colour table, copied into the window on every paint, each frame
// pixel a scale x scale block.
//
// The bitmap block, one heap allocation of 1064 + width x height bytes:
//   offset 0     BITMAPINFOHEADER (40 bytes), biHeight = -height (top-down)
//   offset 40    colour table, 256 RGBQUAD (blue, green, red, 0)
//   offset 1064  the pixels, top row first, rows width bytes apart
// Width and height are multiples of 4, so a bitmap row needs no padding and
// the span buffer resolves into the pixels in place.

#include <cstddef>
#include <cstdint>
#include <string>

#include "display/window_settings.h"
#include "platform/win32.h"
#include "render/span_display.h"

class GdiDisplay : public SpanDisplay {
public:
    // The client area demo-gdi asks for, which the constructor raises.
    static constexpr int32_t RequestedWidth = 480;
    static constexpr int32_t RequestedHeight = 270;

    // Raises width and height to multiples of 4, allocates the bitmap block
    // cleared, then creates and shows the window (settings' class, title,
    // instance and scale, display/window_scale.h). When the window cannot be
    // made, setupFailure says why; such a display shows no frames and is
    // deleted. No memory for the block ends the program (base/out_of_memory.h).
    GdiDisplay(int32_t width, int32_t height, const WindowSettings& settings);
    // Minimizes the window, frees the bitmap block and the palette.
    ~GdiDisplay() override;

    // Resolves into pixels with the overlay over them (SpanDisplay::ResolveFrame),
    // puts the palette it needs in force, and repaints the window before
    // returning.
    void Present() override;
    // Fills the colour table and a new logical palette from rgb (or the
    // overlay's palette while its frame is shown), frees the old palette and
    // repaints.
    void SetPalette(const uint8_t* rgb) override;
    // The colour table and logical palette step of SetPalette, also for an
    // overlay's palette; repaints nothing.
    void ApplyPalette(const uint8_t* rgb);
    // The bitmap and its colour table: what the window shows.
    bool CopyShownFrame(FrameCopy* copy, std::string* why) const override;
    // Copies the bitmap into the client area at the scale, realizing the
    // palette.
    void Paint() override;
    // A client position divided by the scale, inside the frame.
    void ClientToFrame(int32_t* x, int32_t* y) const override;
    // Repaints the whole client area at once.
    void Redraw();

    static constexpr int32_t AlignToFour(int32_t size) { return (size + 3) & ~3; }
    static size_t BitmapBlockBytes(int32_t width, int32_t height) {
        return sizeof(BITMAPINFO256) + size_t(width) * size_t(height);
    }

    uint8_t* pixels = nullptr;
    HWND window = nullptr;
    int32_t scale = 1;  // the client area is scale x the frame each way
    HPALETTE palette = nullptr;
    BITMAPINFO256* bitmapInfo = nullptr;  // the start of the block, which it owns
    RGBQUAD* colorTable = nullptr;
    std::string setupFailure;  // empty when the display can show frames
};
