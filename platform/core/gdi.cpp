// GDI: the stock brush, logical palettes, painting and the bitmap copy.

#include <algorithm>
#include <cstring>

#include "platform/core/layer.h"

namespace layer {
namespace {

struct StockBrush final : GdiBrush {};

// A palette made by CreatePalette holds 1 to 256 used entries and zeros after them. The default
// palette is never filled, so its count stays 0.
struct LogicalPalette final : GdiPalette {
    int32_t count = 0;
    PALETTEENTRY entries[256] = {};
};

// This object and the default palette have static storage and never enter the list of owned
// palettes, so DeleteObject accepts them without freeing anything.
StockBrush blackBrush;
// What every device context holds until a palette is selected into it.
LogicalPalette defaultPalette;
// Owns each palette made by CreatePalette; the handles given out are raw pointers to the same
// objects. When the vector grows, only the owning pointers move, so handles stay valid until
// DeleteObject or DestroyAllGdiObjects.
std::vector<std::unique_ptr<LogicalPalette>> palettes;

// Compares addresses and never reads through the handle, so a null or deleted one simply yields
// null. The default palette is found too, which lets a caller select again what SelectPalette
// returned to it.
LogicalPalette* FindPalette(HGDIOBJ object) {
    if (object == static_cast<GdiObject*>(&defaultPalette)) return &defaultPalette;
    for (const auto& palette : palettes) {
        if (static_cast<GdiObject*>(palette.get()) == object) return palette.get();
    }
    return nullptr;
}

// Packs three bytes per colour in the order red, green, blue: index 2 fills bytes 6, 7 and 8.
void RecordPalette(const BITMAPINFO* info, ShownFrame& shown) {
    for (int i = 0; i < 256; ++i) {
        shown.palette[3 * i] = info->bmiColors[i].rgbRed;
        shown.palette[3 * i + 1] = info->bmiColors[i].rgbGreen;
        shown.palette[3 * i + 2] = info->bmiColors[i].rgbBlue;
    }
}

}  // namespace

// A context is part of its window's record, so its address identifies the window. A destroyed
// window's record can still be in the list; its context then counts as unknown, and the drawing
// calls return 0 or null.
PlatformWindow* WindowOfContext(HDC context) {
    for (const auto& record : state.windows) {
        if (&record->deviceContext == context) return record->destroyed ? nullptr : record.get();
    }
    return nullptr;
}

// Returns a copy of the used entries. An empty result means the handle is not in the list, since
// CreatePalette refuses a palette without entries; the default palette is not searched and gives
// an empty result as well.
std::vector<PALETTEENTRY> LogicalPaletteEntries(HPALETTE handle) {
    for (const auto& palette : palettes) {
        if (palette.get() == handle) {
            return std::vector<PALETTEENTRY>(palette->entries, palette->entries + palette->count);
        }
    }
    return {};
}

void DestroyAllGdiObjects() {
    palettes.clear();
    // The contexts may still name the palettes just freed, so each one goes back to the default,
    // including those of destroyed windows.
    for (const auto& record : state.windows) record->deviceContext.selected = &defaultPalette;
}

}  // namespace layer

using layer::state;

HGDIOBJ GetStockObject(int object) {
    if (object == BLACK_BRUSH) return &layer::blackBrush;
    layer::Fail("GetStockObject: the layer has only the black brush");
    return nullptr;
}

HPALETTE CreatePalette(const LOGPALETTE* record) {
    // The upper limit also guards the copy below, which writes into a fixed array of 256 entries.
    if (record == nullptr || record->palVersion != 0x300 || record->palNumEntries == 0 ||
        record->palNumEntries > 256) {
        layer::Fail("CreatePalette: the record must be version 0x300 with 1 to 256 entries");
        return nullptr;
    }
    auto palette = std::make_unique<layer::LogicalPalette>();
    palette->count = record->palNumEntries;
    std::copy(record->palPalEntry, record->palPalEntry + palette->count, palette->entries);
    layer::palettes.push_back(std::move(palette));
    ++state.counts.liveLogicalPalettes;
    // The handle does not pass ownership: the palette lives in the list until it is deleted there.
    return layer::palettes.back().get();
}

BOOL DeleteObject(HGDIOBJ object) {
    if (object == static_cast<GdiObject*>(&layer::blackBrush) ||
        object == static_cast<GdiObject*>(&layer::defaultPalette)) {
        return 1;
    }
    for (auto it = layer::palettes.begin(); it != layer::palettes.end(); ++it) {
        if (static_cast<GdiObject*>(it->get()) != object) continue;
        // A context must not keep naming a freed palette.
        for (const auto& window : state.windows) {
            if (window->deviceContext.selected == it->get()) {
                window->deviceContext.selected = &layer::defaultPalette;
            }
        }
        // This frees the palette, so it must come after the loop above, which still compares
        // against its address. It also invalidates the iterator, hence the return without another
        // step.
        layer::palettes.erase(it);
        --state.counts.liveLogicalPalettes;
        return 1;
    }
    layer::Fail("DeleteObject: no such object");
    return FALSE;
}

// The rectangle is ignored: a request is for the whole client area, which is also what BeginPaint
// reports in rcPaint.
BOOL InvalidateRect(HWND handle, const RECT* rectangle, BOOL erase) {
    (void)rectangle, (void)erase;
    PlatformWindow* window = layer::LiveWindow(handle);
    if (window == nullptr) return FALSE;
    layer::AskForPaint(window);
    return 1;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
    PlatformWindow* window = layer::LiveWindow(handle);
    if (window == nullptr || paint == nullptr) return nullptr;
    // Cleared at the start and not touched by EndPaint, so finishing a paint does not wipe out a
    // request made during it.
    window->needsPaint = false;
    // A selection does not carry over from one paint to the next; the program has to select its
    // palette after each BeginPaint.
    window->deviceContext.selected = &layer::defaultPalette;
    paint->hdc = &window->deviceContext;
    paint->fErase = FALSE;
    paint->rcPaint = RECT{0, 0, window->clientWidth, window->clientHeight};
    return paint->hdc;
}

// The bitmap copies write only to the window's client pixels; this call presents them.
BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint) {
    (void)paint;
    PlatformWindow* window = layer::LiveWindow(handle);
    if (window == nullptr) return FALSE;
    layer::PresentClient(window, Pacing::Paced);
    return 1;
}

// Returns the palette held before, so the caller can put it back. An unknown context or palette
// changes nothing and is not counted. The selection does not affect the bitmap copies below, which
// take their colours from the bitmap's own table.
HPALETTE SelectPalette(HDC context, HPALETTE palette, BOOL forceBackground) {
    (void)forceBackground;
    PlatformWindow* window = layer::WindowOfContext(context);
    if (window == nullptr || layer::FindPalette(palette) == nullptr) return nullptr;
    ++state.counts.paletteSelections;
    const HPALETTE previous = window->deviceContext.selected;
    window->deviceContext.selected = palette;
    return previous;
}

// Maps no colours; it counts the call and returns the selected palette's number of entries, which
// is 0 for the default palette.
UINT RealizePalette(HDC context) {
    PlatformWindow* window = layer::WindowOfContext(context);
    if (window == nullptr) return 0;
    ++state.counts.paletteRealizations;
    const layer::LogicalPalette* selected = layer::FindPalette(window->deviceContext.selected);
    return selected ? static_cast<UINT>(selected->count) : 0;
}

// Copies unscaled the bitmap rows that lie both in the source rectangle and in the band of scan
// lines supplied by the caller. The result counts those rows even when the client area clips them
// away.
int SetDIBitsToDevice(HDC context, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT colourUse) {
    PlatformWindow* window = layer::WindowOfContext(context);
    if (window == nullptr || bits == nullptr || info == nullptr) return 0;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biBitCount != 8 ||
        header.biCompression != BI_RGB || header.biPlanes != 1 || header.biWidth <= 0 ||
        header.biHeight >= 0 || colourUse != DIB_RGB_COLORS || header.biClrUsed > 256 ||
        w > 32767 || h > 32767) {
        layer::Fail("SetDIBitsToDevice: only 8-bit uncompressed top-down bitmaps are supported");
        return 0;
    }
    // Top-down bitmaps have a negative height. It is widened before the sign changes, so the
    // lowest 32-bit value does not overflow.
    const int64_t bitmapRows = -int64_t{header.biHeight};
    // Rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8, a width of 8
    // stays 8.
    const int64_t rowStride = (int64_t{header.biWidth} + 3) & ~int64_t{3};
    // Heights above the bottom edge, each naming a lower edge (platform/win32.h).
    const int64_t rectangleTop = bitmapRows - ySrc - int64_t{h};
    const int64_t bandTop = bitmapRows - int64_t{startScan} - int64_t{lines};
    const int64_t bandRows = lines;
    const uint8_t* firstRow = static_cast<const uint8_t*>(bits);

    uint32_t colours[256] = {};
    // Zero in biClrUsed means a full table of 256. With a shorter table, the indices beyond it
    // keep the colour value 0.
    const DWORD colourCount = header.biClrUsed == 0 ? 256 : header.biClrUsed;
    for (DWORD i = 0; i < colourCount; ++i) {
        const RGBQUAD& quad = info->bmiColors[i];
        colours[i] = layer::NativeColour(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
    }

    // When a test asks for it, the shown frame records the rectangle's
    // indices; rows not copied hold 0.
    const bool recording = state.recordFrames;
    ShownFrame& shown = state.lastFrame;
    if (recording) {
        shown.width = static_cast<int32_t>(w);
        shown.height = static_cast<int32_t>(h);
        shown.pixels.assign(size_t(w) * size_t(h), 0);
    }

    int copiedRows = 0;
    for (int64_t r = 0; r < int64_t{h}; ++r) {
        const int64_t row = rectangleTop + r;
        if (row < 0 || row >= bitmapRows || row < bandTop || row >= bandTop + bandRows) continue;
        ++copiedRows;
        // The bits begin with the band's first row, not the bitmap's, so the row is taken relative
        // to bandTop.
        const uint8_t* source = firstRow + (row - bandTop) * rowStride;
        const int64_t targetY = int64_t{yDest} + r;
        // A row outside the client area gets no target but is not skipped yet, because it may
        // still have to be recorded.
        const bool rowOnScreen = targetY >= 0 && targetY < window->clientHeight;
        uint32_t* target =
            rowOnScreen ? window->clientPixels.data() + size_t(targetY) * size_t(window->clientWidth)
                        : nullptr;
        uint8_t* recorded =
            recording ? shown.pixels.data() + size_t(r) * size_t(w) : nullptr;
        // Clipped once per row: the columns the bitmap has, then those of them
        // that land in the client area.
        const int64_t firstColumn = std::max<int64_t>(0, -int64_t{xSrc});
        // With xSrc -2, w 10 and a bitmap 6 wide, the columns run from 2 to 7 and read source
        // pixels 0 to 5.
        const int64_t endColumn = std::min<int64_t>(int64_t{w}, header.biWidth - int64_t{xSrc});
        if (firstColumn >= endColumn) continue;
        if (recorded) {
            std::memcpy(recorded + firstColumn, source + (xSrc + firstColumn),
                        size_t(endColumn - firstColumn));
        }
        if (target == nullptr) continue;
        // The second clip applies to the screen alone; the recorded row above keeps columns that
        // fall outside the window. With xDest -4 the first column drawn is at least 4, which lands
        // at client column 0.
        const int64_t firstOnScreen = std::max<int64_t>(firstColumn, -int64_t{xDest});
        const int64_t endOnScreen =
            std::min<int64_t>(endColumn, int64_t{window->clientWidth} - int64_t{xDest});
        for (int64_t c = firstOnScreen; c < endOnScreen; ++c) {
            target[xDest + c] = colours[source[xSrc + c]];
        }
    }
    // Without a copied row the client pixels are unchanged, so no frame is announced.
    if (copiedRows == 0) return 0;

    layer::ClientChanged(window);
    ++state.counts.bitmapCopies;
    // The recorded frame must be complete before FrameShown, which announces it.
    if (recording) layer::RecordPalette(info, shown);
    layer::FrameShown();
    return copiedRows;
}

// Scales a whole bitmap to the destination size by picking one source pixel for each client pixel,
// without blending.
int StretchDIBits(HDC context, int xDest, int yDest, int destW, int destH, int xSrc, int ySrc,
                  int srcW, int srcH, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    PlatformWindow* window = layer::WindowOfContext(context);
    if (window == nullptr || bits == nullptr || info == nullptr) return 0;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biBitCount != 8 ||
        header.biCompression != BI_RGB || header.biPlanes != 1 || header.biWidth <= 0 ||
        header.biHeight >= 0 || header.biClrUsed > 256 || usage != DIB_RGB_COLORS ||
        rop != SRCCOPY || xSrc != 0 || ySrc != 0 || srcW != header.biWidth ||
        int64_t{srcH} != -int64_t{header.biHeight} || destW <= 0 || destH <= 0 ||
        destW > 32767 || destH > 32767) {
        layer::Fail("StretchDIBits: only a whole 8-bit uncompressed top-down bitmap, copied");
        return 0;
    }
    const int64_t rowStride = (int64_t{srcW} + 3) & ~int64_t{3};
    uint32_t colours[256] = {};
    const DWORD colourCount = header.biClrUsed == 0 ? 256 : header.biClrUsed;
    for (DWORD i = 0; i < colourCount; ++i) {
        const RGBQUAD& quad = info->bmiColors[i];
        colours[i] = layer::NativeColour(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
    }
    // The bitmap pixel under each client pixel's centre, clipped to the
    // client area once per row and column.
    const int64_t firstColumn = std::max<int64_t>(0, -int64_t{xDest});
    const int64_t endColumn = std::min<int64_t>(destW, int64_t{window->clientWidth} - xDest);
    // With yDest -10 the loop starts at r 10, so yDest + r is never negative when it indexes the
    // client pixels.
    const int64_t firstRow = std::max<int64_t>(0, -int64_t{yDest});
    const int64_t endRow = std::min<int64_t>(destH, int64_t{window->clientHeight} - yDest);
    const auto* const source = static_cast<const uint8_t*>(bits);
    for (int64_t r = firstRow; r < endRow; ++r) {
        // Doubling both sides keeps the half-pixel centre in whole numbers. Stretching 240 rows to
        // 480, r 0 and 1 give row 0, r 2 gives 5 * 240 / 960 = 1, and r 479 gives 239. As 2 * r +
        // 1 stays below 2 * destH, the result stays below srcH; the columns use the same rule.
        const int64_t sourceRow = (2 * r + 1) * srcH / (2 * int64_t{destH});
        const uint8_t* from = source + sourceRow * rowStride;
        uint32_t* target =
            window->clientPixels.data() + size_t(yDest + r) * size_t(window->clientWidth);
        for (int64_t c = firstColumn; c < endColumn; ++c) {
            target[xDest + c] = colours[from[(2 * c + 1) * srcW / (2 * int64_t{destW})]];
        }
    }

    // What was shown, for a test that asks: the bitmap itself.
    if (state.recordFrames) {
        ShownFrame& shown = state.lastFrame;
        shown.width = srcW;
        shown.height = srcH;
        // Unlike the unscaled copy, this needs no clearing, as the loop below overwrites every
        // pixel.
        shown.pixels.resize(size_t(srcW) * size_t(srcH));
        for (int32_t r = 0; r < srcH; ++r) {
            // Copied row by row because the bitmap's rows may be padded, while the recorded ones
            // are packed.
            std::memcpy(shown.pixels.data() + size_t(r) * size_t(srcW),
                        source + int64_t{r} * rowStride, size_t(srcW));
        }
        layer::RecordPalette(info, shown);
    }
    layer::ClientChanged(window);
    ++state.counts.bitmapCopies;
    layer::FrameShown();
    // The result counts source rows, not rows drawn, and is the full height even if the
    // destination was clipped.
    return srcH;
}
