#pragma once
// Our own declarations of the DirectDraw calls that the full-screen display
// uses, written from what it needs. platform/sdl/ implements them over SDL2.
//
// The full-screen mode is a surface in memory: a primary surface and one back
// buffer of the mode's size, 8 bits per pixel. Flip shows the frame through the
// palette attached to the primary surface, scaled to the screen with its aspect
// kept (black bars), nearest-neighbour, exactly 1:1 on a screen of the mode's
// size. Objects are reference counted: AddRef and Release return the new count,
// and an object goes when its count reaches 0.
//
// On Windows the system's own <ddraw.h> declares them instead, and the
// description's size is the size of its record.

#include <cstdint>

#include "platform/win32.h"

#ifdef _WIN32

#include <ddraw.h>

constexpr DWORD SurfaceDescriptionSize = sizeof(DDSURFACEDESC);

#else

typedef int32_t HRESULT;
typedef uint32_t ULONG;
struct GUID;

constexpr HRESULT DD_OK = 0;
// Lock, Flip and IsLost on a surface whose memory was taken away.
constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2u);

constexpr DWORD DDSCL_FULLSCREEN = 0x01;
constexpr DWORD DDSCL_EXCLUSIVE = 0x10;

constexpr DWORD DDSD_CAPS = 0x01;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x20;

constexpr DWORD DDSCAPS_BACKBUFFER = 0x004;
constexpr DWORD DDSCAPS_COMPLEX = 0x008;
constexpr DWORD DDSCAPS_FLIP = 0x010;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;

constexpr DWORD DDLOCK_WAIT = 0x01;
constexpr DWORD DDLOCK_READONLY = 0x10;
constexpr DWORD DDLOCK_WRITEONLY = 0x20;

constexpr DWORD DDFLIP_WAIT = 0x01;

constexpr DWORD DDPCAPS_8BIT = 0x04;
constexpr DWORD DDPCAPS_ALLOW256 = 0x40;  // all 256 entries the caller's, 0 and 255 too

struct DDSCAPS {
    DWORD dwCaps;
};

// dwSize is the description's version tag, not the size of this struct: the
// 32-bit format it comes from is 108 bytes long, and every caller sets
// SurfaceDescriptionSize. Our record holds only the members our caller uses, so
// its sizeof differs (and differs again on a 64-bit build); the layer rejects
// any other dwSize.
constexpr DWORD SurfaceDescriptionSize = 108;

struct DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    LONG lPitch;  // Lock: bytes from the start of one row to the start of the next
    DWORD dwBackBufferCount;
    void* lpSurface;  // Lock: the top row
    DDSCAPS ddsCaps;
};

class IUnknown {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// A 256-entry palette; attaching it to the primary surface puts it in force.
class IDirectDrawPalette : public IUnknown {};

class IDirectDrawSurface : public IUnknown {
public:
    // caps DDSCAPS_BACKBUFFER on the primary surface: its back buffer, with a
    // reference added. The back buffer belongs to the primary's flipping chain
    // and goes with it, whatever its own count.
    virtual HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** attached) = 0;

    // DDERR_SURFACELOST once the chain's memory has been taken away (the program
    // lost the screen), DD_OK otherwise.
    virtual HRESULT IsLost() = 0;

    // Gives the chain its memory back; the contents are undefined.
    virtual HRESULT Restore() = 0;

    // rectangle null (the whole surface), description->dwSize
    // SurfaceDescriptionSize, flags DDLOCK_WAIT and DDLOCK_WRITEONLY (the back
    // buffer, to draw a frame) or DDLOCK_READONLY (the primary surface, to
    // read the visible page), event null. Fills lpSurface and lPitch; the
    // pitch is the surface's own and may exceed the width. Fails on a lost or
    // locked surface.
    virtual HRESULT Lock(RECT* rectangle, DDSURFACEDESC* description, DWORD flags,
                         HANDLE event) = 0;

    // surface null: the lock taken on the whole surface.
    virtual HRESULT Unlock(void* surface) = 0;

    // On the primary surface, target null, flags DDFLIP_WAIT: the back buffer's
    // memory becomes the visible page and the old page the back buffer. Shows
    // the frame before it returns, waiting for the display's refresh as
    // EndPaint does (platform/win32.h).
    virtual HRESULT Flip(IDirectDrawSurface* target, DWORD flags) = 0;

    // On the primary surface: the palette in force from now on, also for the
    // picture already shown. The surface holds a reference to it and gives up
    // the one to the palette it replaces.
    virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
};

class IDirectDraw : public IUnknown {
public:
    // window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN: the window covers the screen
    // and holds the pointer until the object is released.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;

    // After SetCooperativeLevel: the mode the surfaces get; bitsPerPixel 8.
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) = 0;

    // After SetDisplayMode, description->dwSize SurfaceDescriptionSize, dwFlags
    // DDSD_CAPS | DDSD_BACKBUFFERCOUNT, dwBackBufferCount 1, ddsCaps
    // DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, outer null: the
    // primary surface with one back buffer behind it. One at a time.
    virtual HRESULT CreateSurface(DDSURFACEDESC* description, IDirectDrawSurface** surface,
                                  IUnknown* outer) = 0;

    // flags DDPCAPS_8BIT, with or without DDPCAPS_ALLOW256, 256 entries, outer
    // null: a palette with one reference.
    virtual HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries,
                                  IDirectDrawPalette** palette, IUnknown* outer) = 0;
};

// driver null (the default display), outer null: the DirectDraw object, or an
// error when the video system cannot start (GetLastPlatformError says why).
// Its last Release ends exclusive mode and gives the desktop back: the window
// leaves full screen and lets the pointer go.
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer);

#endif
