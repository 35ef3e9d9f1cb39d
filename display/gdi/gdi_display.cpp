#include "display/gdi/gdi_display.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/out_of_memory.h"
#include "display/gdi_colours.h"
#include "display/window_scale.h"

GdiDisplay::GdiDisplay(int32_t requestedWidth, int32_t requestedHeight,
                       const WindowSettings& settings)
    : SpanDisplay(AlignToFour(requestedWidth), AlignToFour(requestedHeight)) {
    const size_t blockBytes = BitmapBlockBytes(width, height);
    void* block = nullptr;
    {
        const OutOfMemoryTask task("making the frame bitmap");
        block = ::operator new(blockBytes, std::nothrow);
        if (block == nullptr) StopOutOfMemory(task.task, static_cast<int64_t>(blockBytes));
    }
    // Cleared, so the window shows black until the first palette and frame.
    std::memset(block, 0, blockBytes);
    bitmapInfo = new (block) BITMAPINFO256{};
    colorTable = bitmapInfo->bmiColors;
    pixels = static_cast<uint8_t*>(block) + sizeof(BITMAPINFO256);
    BITMAPINFOHEADER& header = bitmapInfo->bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BI_RGB;

    scale = WindowScale(settings, width, height, WS_CAPTION);
    window = CreateCaptionedWindow(settings, width * scale, height * scale);
    if (window == nullptr) {
        setupFailure = GetLastPlatformError();
        return;
    }
    UpdateWindow(window);
}

GdiDisplay::~GdiDisplay() {
    if (window) CloseWindow(window);
    if (bitmapInfo) ::operator delete(bitmapInfo);
    if (palette) DeleteObject(palette);
}

void GdiDisplay::SetPalette(const uint8_t* rgb) {
    ApplyPalette(KeepScenePalette(rgb));
    Redraw();
}

void GdiDisplay::ApplyPalette(const uint8_t* rgb) {
    if (palette) DeleteObject(palette);
    palette = MakeGdiColours(rgb, colorTable);
}

void GdiDisplay::Redraw() {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

void GdiDisplay::Paint() {
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    HPALETTE previous = nullptr;
    if (palette) previous = SelectPalette(context, palette, FALSE);
    RealizePalette(context);
    // Source y and first scan line are heights above the bottom edge naming
    // lower edges, top-down bitmap or not: 0 and 0 with every row show the
    // whole frame from its top row (platform/win32.h).
    if (scale == 1) {
        SetDIBitsToDevice(context, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0,
                          0, 0, static_cast<UINT>(height), pixels, bitmapInfo, DIB_RGB_COLORS);
    } else {
        // Enlarging, every stretch mode repeats pixels: nearest-neighbour.
        StretchDIBits(context, 0, 0, width * scale, height * scale, 0, 0, width, height, pixels,
                      bitmapInfo, DIB_RGB_COLORS, SRCCOPY);
    }
    if (palette) SelectPalette(context, previous, FALSE);
    EndPaint(window, &paint);
}

void GdiDisplay::ClientToFrame(int32_t* x, int32_t* y) const {
    if (scale == 1) return;
    *x = std::clamp(*x / scale, 0, width - 1);
    *y = std::clamp(*y / scale, 0, height - 1);
}

void GdiDisplay::Present() {
    if (ResolveFrame(pixels, width)) ApplyPalette(shownPalette);
    Redraw();
}

bool GdiDisplay::CopyShownFrame(FrameCopy* copy, std::string* why) const {
    why->clear();
    copy->width = width;
    copy->height = height;
    copy->pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int i = 0; i < 256; ++i) {
        copy->palette[3 * i] = colorTable[i].rgbRed;
        copy->palette[3 * i + 1] = colorTable[i].rgbGreen;
        copy->palette[3 * i + 2] = colorTable[i].rgbBlue;
    }
    return true;
}
