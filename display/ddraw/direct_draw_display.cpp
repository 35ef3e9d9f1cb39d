#include "display/ddraw/direct_draw_display.h"

#include <cstddef>
#include <cstring>

#include "display/ddraw/direct_draw_result.h"

DirectDrawDisplay::DirectDrawDisplay(int32_t width, int32_t height,
                                     const WindowSettings& settings)
    : SpanDisplay(width, height), pictureFit(settings.fit) {
    if (settings.screenUse == ScreenUse::Window) {
        ShowInWindow(settings);
        return;
    }
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    window = CreateWindowExA(0, settings.windowClass, settings.title, WS_POPUP, 0, 0, screenWidth,
                             screenHeight, nullptr, nullptr, settings.instance, nullptr);
    if (window == nullptr) {
        setupFailure = GetLastPlatformError();
        return;
    }
    ShowWindow(window, SW_RESTORE);
    UpdateWindow(window);

    DDSURFACEDESC description{};
    description.dwSize = SurfaceDescriptionSize;
    description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.dwBackBufferCount = 1;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    DDSCAPS backBufferCaps{DDSCAPS_BACKBUFFER};

    HRESULT result = DirectDrawCreate(nullptr, &directDraw, nullptr);
    if (result != DD_OK) {
        setupFailure = DirectDrawFailure("DirectDrawCreate", result);
        return;
    }
    result = directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    if (result != DD_OK) {
        setupFailure = DirectDrawFailure("SetCooperativeLevel", result);
        return;
    }
    // From here on a failure says that this screen cannot show the mode or
    // its pages, not that the system has no display: the desktop shows it.
    result = directDraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height), 8);
    if (result != DD_OK) {
        ShowOnDesktop(DirectDrawFailure("SetDisplayMode", result));
        return;
    }
    result = directDraw->CreateSurface(&description, &primary, nullptr);
    if (result != DD_OK) {
        ShowOnDesktop(DirectDrawFailure("CreateSurface", result));
        return;
    }
    result = primary->GetAttachedSurface(&backBufferCaps, &backBuffer);
    if (result != DD_OK) ShowOnDesktop(DirectDrawFailure("GetAttachedSurface", result));
}

DirectDrawDisplay::~DirectDrawDisplay() {
    if (primary) primary->Release();
    if (directDraw) directDraw->Release();
    if (window) CloseWindow(window);
    if (desktopPalette) DeleteObject(desktopPalette);
}

void DirectDrawDisplay::Present() {
    if (!desktopReason.empty()) {
        PresentOnDesktop();
        return;
    }
    // A chain still lost after Restore shows up as a failed Lock.
    if (primary->IsLost() == DDERR_SURFACELOST) primary->Restore();
    DDSURFACEDESC description{};
    description.dwSize = SurfaceDescriptionSize;
    if (backBuffer->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr) != DD_OK) {
        return;
    }
    auto* const frame = static_cast<uint8_t*>(description.lpSurface);
    const bool newPalette = ResolveFrame(frame, description.lPitch);
    backBuffer->Unlock(nullptr);
    if (newPalette) ApplyPalette(shownPalette);
    if (primary->Flip(nullptr, DDFLIP_WAIT) == DD_OK) flipped = true;
}

void DirectDrawDisplay::SetPalette(const uint8_t* rgb) { ApplyPalette(KeepScenePalette(rgb)); }

void DirectDrawDisplay::ApplyPalette(const uint8_t* rgb) {
    if (!desktopReason.empty()) {
        ApplyDesktopPalette(rgb);
        return;
    }
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
        entries[i] = PALETTEENTRY{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0};
    }
    IDirectDrawPalette* palette = nullptr;
    // Without ALLOW256 the system keeps entries 0 and 255 black and white.
    if (directDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr) !=
        DD_OK)
        return;
    primary->SetPalette(palette);
    palette->Release();
}

bool DirectDrawDisplay::CopyShownFrame(FrameCopy* copy, std::string* why) const {
    why->clear();
    if (!flipped) return false;
    if (!desktopReason.empty()) {
        copy->width = width;
        copy->height = height;
        copy->pixels = desktopFrame;
        std::memcpy(copy->palette, shownPalette, sizeof copy->palette);
        return true;
    }
    DDSURFACEDESC description{};
    description.dwSize = SurfaceDescriptionSize;
    const HRESULT locked =
        primary->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
    if (locked != DD_OK) {
        *why = DirectDrawFailure("Lock", locked);
        return false;
    }
    copy->width = width;
    copy->height = height;
    copy->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const auto* const page = static_cast<const uint8_t*>(description.lpSurface);
    for (int32_t row = 0; row < height; ++row) {
        std::memcpy(copy->pixels.data() + static_cast<size_t>(row) * width,
                    page + static_cast<ptrdiff_t>(row) * description.lPitch,
                    static_cast<size_t>(width));
    }
    primary->Unlock(nullptr);
    std::memcpy(copy->palette, shownPalette, sizeof copy->palette);
    return true;
}
