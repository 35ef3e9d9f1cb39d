// DirectDraw over a window in exclusive full-screen mode: the display mode is
// a pair of 8-bit surfaces in memory, and Flip converts the visible one
// through the attached palette and shows it scaled (platform/ddraw.h).

#include <algorithm>

#include "platform/core/layer.h"
#include "platform/ddraw.h"

namespace layer {
namespace {

// The layer's failures that no caller tells apart; the reason is kept.
constexpr HRESULT LayerFailure = static_cast<HRESULT>(0x80004005u);
// What Restore leaves in the memory it gives back: nothing a frame would write
// by chance, so a test sees every byte that a frame failed to rewrite.
constexpr uint8_t RestoredFill = 0xDD;

HRESULT Failure(const std::string& reason) {
    Fail(reason);
    return LayerFailure;
}

// A new frame is counted and reaches the test's callback; the one already on
// the screen shown again (new colours, an exposure) is neither.
enum class FrameKind { New, Again };

class Palette;
class Surface;
class DirectDrawObject;

std::vector<Palette*> livePalettes;  // oldest first
std::vector<Surface*> primaries;
std::vector<DirectDrawObject*> directDraws;
DirectDrawObject* exclusiveOwner = nullptr;

class Palette final : public IDirectDrawPalette {
public:
    explicit Palette(const PALETTEENTRY* source) {
        std::copy(source, source + 256, entries);
        livePalettes.push_back(this);
        ++state.counts.liveDirectDrawPalettes;
    }
    ~Palette() override {
        livePalettes.erase(std::find(livePalettes.begin(), livePalettes.end(), this));
        --state.counts.liveDirectDrawPalettes;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        const ULONG left = --references;
        if (left == 0) delete this;
        return left;
    }

    ULONG references = 1;
    PALETTEENTRY entries[256];
};

// The primary surface is the root of the flipping chain and owns its back
// buffer; the chain's lost state, palette and link to the DirectDraw object
// live in the root.
class Surface final : public IDirectDrawSurface {
public:
    Surface(DirectDrawObject* owner, Surface* root, int32_t width, int32_t height, int32_t pitch)
        : owner(owner), root(root), width(width), height(height), pitch(pitch),
          memory(size_t(pitch) * size_t(height), 0) {
        ++state.counts.liveSurfaces;
    }
    ~Surface() override {
        --state.counts.liveSurfaces;
        delete backBuffer;
        if (palette) palette->Release();
        if (root == nullptr) primaries.erase(std::find(primaries.begin(), primaries.end(), this));
    }

    ULONG AddRef() override { return ++references; }
    ULONG Release() override;
    HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** attached) override;
    HRESULT IsLost() override { return Chain()->lost ? DDERR_SURFACELOST : DD_OK; }
    HRESULT Restore() override;
    HRESULT Lock(RECT* rectangle, DDSURFACEDESC* description, DWORD flags, HANDLE event) override;
    HRESULT Unlock(void* surface) override;
    HRESULT Flip(IDirectDrawSurface* target, DWORD flags) override;
    HRESULT SetPalette(IDirectDrawPalette* palette) override;

    Surface* Chain() { return root ? root : this; }
    // Converts the visible page and shows it.
    void Show(Pacing pacing, FrameKind kind);
    void Colours(uint8_t* rgb) const;  // the attached palette's, 768 bytes; black without one
    void CopyTo(ShownFrame* frame) const;  // the page's indices and the colours

    DirectDrawObject* owner;  // root only; null once the object was released
    Surface* root;            // null for the primary surface
    Surface* backBuffer = nullptr;
    int32_t width;
    int32_t height;
    int32_t pitch;
    std::vector<uint8_t> memory;
    ULONG references = 1;
    bool locked = false;
    bool lost = false;   // root only
    bool shown = false;  // root only: a page has been flipped to the screen
    Palette* palette = nullptr;  // root only
};

class DirectDrawObject final : public IDirectDraw {
public:
    DirectDrawObject() {
        directDraws.push_back(this);
        ++state.counts.liveDirectDraws;
    }
    ~DirectDrawObject() override {
        EndExclusiveMode();
        for (Surface* surface : primaries) {
            if (surface->owner == this) surface->owner = nullptr;
        }
        directDraws.erase(std::find(directDraws.begin(), directDraws.end(), this));
        --state.counts.liveDirectDraws;
    }

    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        const ULONG left = --references;
        if (left == 0) delete this;
        return left;
    }
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) override;
    HRESULT CreateSurface(DDSURFACEDESC* description, IDirectDrawSurface** surface,
                          IUnknown* outer) override;
    HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette,
                          IUnknown* outer) override;

    // The desktop back: the window leaves full screen and lets the pointer go.
    void EndExclusiveMode();
    PlatformWindow* Window() { return exclusiveOwner == this ? window : nullptr; }

    ULONG references = 1;
    PlatformWindow* window = nullptr;
    int32_t modeWidth = 0;
    int32_t modeHeight = 0;
    Surface* primary = nullptr;
};

Palette* FindPalette(IDirectDrawPalette* palette) {
    for (Palette* live : livePalettes) {
        if (live == palette) return live;
    }
    return nullptr;
}

ULONG Surface::Release() {
    const ULONG left = --references;
    // The back buffer goes with the chain, whatever its own count.
    if (left == 0 && root == nullptr) {
        if (owner && owner->primary == this) owner->primary = nullptr;
        delete this;
    }
    return left;
}

HRESULT Surface::GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** attached) {
    if (attached == nullptr || caps == nullptr || caps->dwCaps != DDSCAPS_BACKBUFFER ||
        backBuffer == nullptr) {
        return Failure("GetAttachedSurface: only the primary surface's back buffer is attached");
    }
    backBuffer->AddRef();
    *attached = backBuffer;
    return DD_OK;
}

HRESULT Surface::Restore() {
    Surface* chain = Chain();
    if (!chain->lost) return DD_OK;
    if (chain->owner == nullptr || chain->owner->Window() == nullptr) {
        return Failure("Restore: the program no longer holds the screen");
    }
    chain->lost = false;
    std::fill(chain->memory.begin(), chain->memory.end(), RestoredFill);
    std::fill(chain->backBuffer->memory.begin(), chain->backBuffer->memory.end(), RestoredFill);
    ++state.counts.restores;
    return DD_OK;
}

HRESULT Surface::Lock(RECT* rectangle, DDSURFACEDESC* description, DWORD flags, HANDLE event) {
    // Nothing else draws into our surfaces, so DDLOCK_WAIT never has to wait,
    // and DDLOCK_WRITEONLY changes nothing for memory we own.
    (void)flags, (void)event;
    if (state.failNextLock) {
        state.failNextLock = false;
        ++state.counts.failedLocks;
        return Failure("Lock: failed as the test asked");
    }
    if (description == nullptr || description->dwSize != SurfaceDescriptionSize) {
        ++state.counts.failedLocks;
        return Failure("Lock: the description's dwSize must be 108");
    }
    if (rectangle != nullptr) {
        ++state.counts.failedLocks;
        return Failure("Lock: only the whole surface can be locked");
    }
    if (Chain()->lost) {
        ++state.counts.failedLocks;
        Fail("Lock: the surface is lost");
        return DDERR_SURFACELOST;
    }
    if (locked) {
        ++state.counts.failedLocks;
        return Failure("Lock: the surface is locked already");
    }
    locked = true;
    description->lpSurface = memory.data();
    description->lPitch = pitch;
    ++state.counts.locks;
    return DD_OK;
}

HRESULT Surface::Unlock(void* surface) {
    (void)surface;
    if (!locked) return Failure("Unlock: the surface is not locked");
    locked = false;
    ++state.counts.unlocks;
    return DD_OK;
}

HRESULT Surface::Flip(IDirectDrawSurface* target, DWORD flags) {
    (void)flags;
    if (root != nullptr || backBuffer == nullptr || target != nullptr) {
        return Failure("Flip: only the primary surface flips, to its back buffer");
    }
    if (lost) {
        Fail("Flip: the surface is lost");
        return DDERR_SURFACELOST;
    }
    if (locked || backBuffer->locked) return Failure("Flip: a surface of the chain is locked");
    memory.swap(backBuffer->memory);
    ++state.counts.flips;
    Show(Pacing::Paced, FrameKind::New);
    return DD_OK;
}

HRESULT Surface::SetPalette(IDirectDrawPalette* newPalette) {
    if (root != nullptr) return Failure("SetPalette: palettes attach to the primary surface");
    Palette* attached = nullptr;
    if (newPalette != nullptr) {
        attached = FindPalette(newPalette);
        if (attached == nullptr) return Failure("SetPalette: no such palette");
        attached->AddRef();
    }
    if (palette) palette->Release();
    palette = attached;
    // The colours change on the screen at once, as a hardware palette would.
    if (shown) Show(Pacing::Immediate, FrameKind::Again);
    return DD_OK;
}

void Surface::Colours(uint8_t* rgb) const {
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY entry = palette ? palette->entries[i] : PALETTEENTRY{0, 0, 0, 0};
        rgb[3 * i] = entry.peRed;
        rgb[3 * i + 1] = entry.peGreen;
        rgb[3 * i + 2] = entry.peBlue;
    }
}

void Surface::CopyTo(ShownFrame* frame) const {
    frame->width = width;
    frame->height = height;
    frame->pixels.resize(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        std::copy_n(memory.data() + size_t(y) * size_t(pitch), width,
                    frame->pixels.data() + size_t(y) * size_t(width));
    }
    Colours(frame->palette.data());
}

void Surface::Show(Pacing pacing, FrameKind kind) {
    shown = true;
    uint8_t rgb[768];
    Colours(rgb);
    if (state.recordFrames) CopyTo(&state.lastFrame);
    PlatformWindow* window = owner ? owner->Window() : nullptr;
    // The implementation converts the page as it shows it; a page of an
    // earlier mode (lost, until restored) is not shown in the new one.
    if (window && window->frameWidth == width && window->frameHeight == height) {
        PresentFrame(window, IndexedFrame{memory.data(), pitch, width, height}, rgb, pacing);
    }
    if (kind == FrameKind::New) FrameShown();
}

void DirectDrawObject::EndExclusiveMode() {
    if (exclusiveOwner != this) return;
    exclusiveOwner = nullptr;
    if (window == nullptr) return;
    window->exclusive = false;
    window->frameWidth = 0;
    window->frameHeight = 0;
    if (window->native) LeaveFullScreen(window);
    PresentClient(window, Pacing::Immediate);
}

HRESULT DirectDrawObject::SetCooperativeLevel(HWND handle, DWORD flags) {
    PlatformWindow* target = LiveWindow(handle);
    if (target == nullptr) return Failure("SetCooperativeLevel: no such window");
    if (flags != (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) {
        return Failure("SetCooperativeLevel: only exclusive full-screen mode is supported");
    }
    if (exclusiveOwner != nullptr && exclusiveOwner != this) {
        return Failure("SetCooperativeLevel: another DirectDraw object holds the screen");
    }
    // In a window (the settings' choice) the screen and the pointer stay the
    // desktop's; the window takes the mode's size at SetDisplayMode.
    if (state.settings.fullScreen == FullScreenMode::Screen && !EnterFullScreen(target)) {
        return LayerFailure;
    }
    target->exclusive = true;
    window = target;
    exclusiveOwner = this;
    return DD_OK;
}

HRESULT DirectDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) {
    PlatformWindow* target = Window();
    if (target == nullptr) return Failure("SetDisplayMode: call SetCooperativeLevel first");
    if (state.refuseDisplayModes) return Failure("SetDisplayMode: refused as the test asked");
    if (bitsPerPixel != 8) {
        return Failure("SetDisplayMode: only 8 bits per pixel (asked for " +
                       std::to_string(bitsPerPixel) + ")");
    }
    if (width == 0 || height == 0 || width > 32767 || height > 32767) {
        return Failure("SetDisplayMode: no mode of " + std::to_string(width) + " x " +
                       std::to_string(height));
    }
    if (!ResizeFrame(target, static_cast<int32_t>(width), static_cast<int32_t>(height))) {
        return LayerFailure;
    }
    target->frameWidth = static_cast<int32_t>(width);
    target->frameHeight = static_cast<int32_t>(height);
    modeWidth = target->frameWidth;
    modeHeight = target->frameHeight;
    if (state.settings.fullScreen == FullScreenMode::Window) {
        const int32_t scale = ScaleForWindow(modeWidth, modeHeight);
        ShowFrameInWindow(target, modeWidth * scale, modeHeight * scale);
    }
    // Surfaces of another mode do not survive the switch.
    if (primary) primary->lost = true;
    return DD_OK;
}

HRESULT DirectDrawObject::CreateSurface(DDSURFACEDESC* description, IDirectDrawSurface** surface,
                                        IUnknown* outer) {
    constexpr DWORD chainCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    if (surface == nullptr || outer != nullptr || description == nullptr ||
        description->dwSize != SurfaceDescriptionSize ||
        description->dwFlags != (DDSD_CAPS | DDSD_BACKBUFFERCOUNT) ||
        description->dwBackBufferCount != 1 || description->ddsCaps.dwCaps != chainCaps) {
        return Failure("CreateSurface: only a primary flipping chain with one back buffer, "
                       "described with dwSize 108");
    }
    if (modeWidth == 0) return Failure("CreateSurface: call SetDisplayMode first");
    if (primary != nullptr) return Failure("CreateSurface: the primary surface exists already");
    const int32_t pitch = std::max(state.surfacePitch, modeWidth);
    Surface* root = new Surface(this, nullptr, modeWidth, modeHeight, pitch);
    root->backBuffer = new Surface(nullptr, root, modeWidth, modeHeight, pitch);
    primaries.push_back(root);
    primary = root;
    *surface = root;
    return DD_OK;
}

HRESULT DirectDrawObject::CreatePalette(DWORD flags, PALETTEENTRY* entries,
                                        IDirectDrawPalette** palette, IUnknown* outer) {
    const DWORD kind = flags & ~DWORD{DDPCAPS_ALLOW256};
    if (kind != DDPCAPS_8BIT || entries == nullptr || palette == nullptr || outer != nullptr) {
        return Failure("CreatePalette: only 256-entry palettes (DDPCAPS_8BIT)");
    }
    *palette = new Palette(entries);
    return DD_OK;
}

}  // namespace

void LoseExclusiveSurfaces() {
    if (exclusiveOwner && exclusiveOwner->primary) exclusiveOwner->primary->lost = true;
}

void ShowExclusiveFrameAgain() {
    if (exclusiveOwner && exclusiveOwner->primary && exclusiveOwner->primary->shown) {
        exclusiveOwner->primary->Show(Pacing::Immediate, FrameKind::Again);
    }
}

void DestroyAllDirectDrawObjects() {
    while (!primaries.empty()) delete primaries.back();
    while (!directDraws.empty()) delete directDraws.back();
    while (!livePalettes.empty()) delete livePalettes.back();
    exclusiveOwner = nullptr;
}

std::vector<ULONG> PaletteReferences() {
    std::vector<ULONG> counts;
    for (const Palette* palette : livePalettes) counts.push_back(palette->references);
    return counts;
}

}  // namespace layer

HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer) {
    if (directDraw == nullptr || driver != nullptr || outer != nullptr) {
        return layer::Failure("DirectDrawCreate: only the default display, without aggregation");
    }
    *directDraw = nullptr;
    if (!layer::StartVideo()) return layer::LayerFailure;
    *directDraw = new layer::DirectDrawObject;
    return DD_OK;
}
