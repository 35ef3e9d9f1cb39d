#pragma once
// Our own declarations of the Windows types, constants and calls that app/ and
// display/ use, written from what those callers need. platform/sdl/ implements
// them over SDL2. Each call says what its callers rely on; whatever it does not
// say is the layer's own choice. There is one message queue and one thread.
//
// On Windows the system's own <windows.h> declares them instead, and the
// system implements them. The end of this file holds what our callers assume
// beyond those declarations, written to be right with both.

#include <cstddef>
#include <cstdint>

#ifdef _WIN32

// std::min and std::max stay usable; no call of ours takes wide strings.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#undef UNICODE
#include <windows.h>

#include <cstdio>

// Why the last call that failed did so, as the system words it (GetLastError),
// or "error N" when it has no words for it. Valid until the next call.
inline const char* GetLastPlatformError() {
    static char reason[256];
    const DWORD code = GetLastError();
    if (code == 0) return "the system gave no reason";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reason, sizeof reason, nullptr);
    // The system's text ends with a full stop and a line break: one line of ours.
    while (length > 0 && (reason[length - 1] == '\n' || reason[length - 1] == '\r' ||
                          reason[length - 1] == '.')) {
        reason[--length] = '\0';
    }
    if (length == 0) {
        std::snprintf(reason, sizeof reason, "error %lu", static_cast<unsigned long>(code));
    }
    return reason;
}

#else

// The calling conventions that the system's declarations name; one convention
// here.
#define WINAPI
#define CALLBACK

typedef int32_t BOOL;
typedef int32_t LONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int16_t SHORT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef WORD ATOM;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

// Key state: negative while the key is down, lowest bit set once for a press
// since the previous query of that key, 0 otherwise.
SHORT GetAsyncKeyState(int virtualKey);

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_F2 = 0x71;
constexpr int VK_F5 = 0x74;
constexpr int VK_F12 = 0x7B;

// Handles name objects of the layer; callers never look inside them.
struct PlatformInstance;
struct PlatformWindow;
struct PlatformMenu;
struct PlatformDeviceContext;
struct PlatformIcon;
struct PlatformCursor;
typedef PlatformInstance* HINSTANCE;
typedef PlatformWindow* HWND;
typedef PlatformMenu* HMENU;
typedef PlatformDeviceContext* HDC;
typedef PlatformIcon* HICON;
typedef PlatformCursor* HCURSOR;

// Brushes and palettes are GDI objects: either handle converts to HGDIOBJ as it
// stands, and a GDI object handle converts back with static_cast.
struct GdiObject {
protected:
    GdiObject() = default;
    ~GdiObject() = default;
};
struct GdiBrush : GdiObject {
protected:
    GdiBrush() = default;
    ~GdiBrush() = default;
};
struct GdiPalette : GdiObject {
protected:
    GdiPalette() = default;
    ~GdiPalette() = default;
};
typedef GdiObject* HGDIOBJ;
typedef GdiBrush* HBRUSH;
typedef GdiPalette* HPALETTE;

// Why the last call of the layer that failed did so (for a failed video start,
// window or renderer: SDL's own reason). Valid until the next failure. This
// call is ours; Windows has none like it.
const char* GetLastPlatformError();

// Window classes and windows.

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

// Resource names that are numbers, as LoadIconA and LoadCursorA take them.
inline const char* const IDI_EXCLAMATION = reinterpret_cast<const char*>(uintptr_t{32515});
inline const char* const IDC_ARROW = reinterpret_cast<const char*>(uintptr_t{32512});

constexpr int BLACK_BRUSH = 4;

// A handle for the class's icon and cursor fields; instance null (the system's
// own). Null for a name the layer does not know.
HICON LoadIconA(HINSTANCE instance, const char* name);
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);

// A stock object, never deleted. BLACK_BRUSH is the one the layer has.
HGDIOBJ GetStockObject(int object);

// Nonzero on success. The class's window procedure then receives every message
// sent or dispatched to the windows made with the class.
ATOM RegisterClassA(const WNDCLASSA* windowClass);

constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// The window, hidden until ShowWindow, or null when the class is unknown or the
// video system, the window or its renderer cannot be made (the reason is then
// GetLastPlatformError). WS_POPUP: no frame or caption, exactly the given
// rectangle in screen pixels. WS_CAPTION (with WS_SYSMENU and WS_MINIMIZEBOX):
// a window titled `title` that cannot be resized or maximized, whose client
// area is the given outer size less what AdjustWindowRectEx adds for
// WS_CAPTION; CW_USEDEFAULT lets the layer place it. The extended style, the
// parent, the menu and the creation data must be 0 / null.
HWND CreateWindowExA(DWORD extendedStyle, const char* className, const char* title, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* creationData);

constexpr int SW_RESTORE = 9;

// Shows the window (restoring it if minimized) and activates the program: when
// the program was not active, WM_ACTIVATEAPP with wParam 1 reaches the window
// procedure before the call returns. The client area then needs painting.
// Nonzero when the window was visible before.
BOOL ShowWindow(HWND window, int command);

// Delivers a pending WM_PAINT straight to the window procedure before it
// returns; does nothing when the client area needs no painting.
BOOL UpdateWindow(HWND window);

// Minimizes the window; it is not destroyed (it goes when the program ends).
BOOL CloseWindow(HWND window);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// The desktop's width or height in pixels at this moment; 0 when the video
// system cannot start (GetLastPlatformError says why).
int GetSystemMetrics(int index);

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// Grows a client rectangle to the outer rectangle of a window of that style:
// for WS_CAPTION, a frame on every side and a caption above. extendedStyle 0.
BOOL AdjustWindowRectEx(RECT* rectangle, DWORD style, BOOL hasMenu, DWORD extendedStyle);

constexpr UINT SPI_GETWORKAREA = 0x0030;

// SPI_GETWORKAREA alone, into the RECT that parameter points to: the part of
// the screen that windows may take, without the desktop's panels, in screen
// pixels (over our layer its size, from (0, 0)). uiParam and winIni 0. FALSE
// when the system cannot tell.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* parameter, UINT winIni);

// Messages.

constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_MOUSEMOVE = 0x0200;
// A key went down (lParam bit 30: it was down already, a repeat), or up.
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What the queue holds, fed from SDL's events at every pump (PeekMessageA,
// GetMessageA):
// - WM_MOUSEMOVE, lParam = (y & 0xFFFF) << 16 | (x & 0xFFFF) in client pixels
//   (in exclusive full-screen mode, pixels of the frame), wParam 0. At most one
//   waits at a time: a newer position replaces the waiting one in place.
// - WM_CLOSE, for a close request or SDL's quit (SIGINT, SIGTERM); its default
//   handling destroys the window, which sends WM_DESTROY at once.
// - WM_QUIT, from PostQuitMessage, once no posted message waits.
// - WM_PAINT, made whenever nothing else waits and a visible window's client
//   area needs painting (after showing, InvalidateRect or an exposure); it
//   stays until BeginPaint validates the window.
// - WM_KEYDOWN and WM_KEYUP, for the keys of the VK_ codes above (not the mouse
//   buttons), to the window that has the keyboard: wParam the virtual key,
//   lParam 1 for a press, bit 30 set for a repeat (the key held) and for every
//   key-up, bit 31 set for a key-up. Queued as the key's event is pumped, by
//   GetAsyncKeyState too.
// Focus gained or lost is not queued: WM_ACTIVATEAPP (wParam 1 or 0) is sent to
// the window procedure during the pump, so it is never a fetched message.

constexpr UINT PM_NOREMOVE = 0x0000;

// Queues WM_QUIT with wParam exitCode.
void PostQuitMessage(int exitCode);

// Nonzero when any message waits, copied into message; removes nothing and
// never waits. The filters must be null, 0, 0 (the whole queue) and the flags
// PM_NOREMOVE.
BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT flags);

// Removes the next message into message, waiting for one if none waits; 0
// exactly for WM_QUIT. Filters as for PeekMessageA.
BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last);

// Waits until something new reaches the program: any event from the system
// (input, focus gained or lost, an exposure, a close or quit request), or a
// message posted since. Returns at once when a posted message or the quit
// waits, or a paint asked for since the last peek or fetch reported one; a
// paint already reported does not end the wait (in a window that is never
// validated it would never end). Nonzero.
BOOL WaitMessage();

// The layer makes no character messages: nothing to translate, returns 0.
BOOL TranslateMessage(const MSG* message);

// Calls the window procedure of message->hwnd and returns its result; 0 for a
// message without a live window (WM_QUIT).
LRESULT DispatchMessageA(const MSG* message);

// WM_CLOSE destroys the window (WM_DESTROY reaches the window procedure before
// this returns); every other message: nothing, 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Painting.

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

// Marks the whole client area (rectangle null) as needing painting; the
// background is never erased by the layer.
BOOL InvalidateRect(HWND window, const RECT* rectangle, BOOL erase);

// The device context of the client area; validates the window. Null for a
// window that no longer exists.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);

// Ends painting and shows what was drawn: the frame is on the screen when it
// returns. Waits for the display's vertical refresh; where no refresh really
// waits (a virtual X server, SDL's dummy driver, a software renderer) the
// layer spaces its presents by the refresh period itself (60 Hz when it cannot
// tell). SDL_RENDER_VSYNC=0 in the environment turns both off.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// Our record holds room for a whole 256-entry palette, so callers fill it in
// place; palNumEntries says how many entries count.
struct LOGPALETTE {
    WORD palVersion;  // 0x300
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[256];
};

// A logical palette with the record's entries, or null when the record is not
// version 0x300 with 1 to 256 entries.
HPALETTE CreatePalette(const LOGPALETTE* record);

// Frees a palette made by CreatePalette; nonzero on success. Stock objects are
// left alone.
BOOL DeleteObject(HGDIOBJ object);

// Selects the palette into the device context and returns the one selected
// before (the context's default palette at the start of each paint).
HPALETTE SelectPalette(HDC context, HPALETTE palette, BOOL forceBackground);

// Maps the selected palette's colours into the screen's; returns how many
// entries it mapped. The layer's screens show every colour as it is, so this
// changes no pixel.
UINT RealizePalette(HDC context);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: top-down, the first row in memory is the top row
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;  // 0: all 2^biBitCount colours
    DWORD biClrImportant;
};

// Header and a full 256-entry colour table: 1064 bytes, the layout of the
// bitmap blocks our callers build.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

// Copies a w x h rectangle of an 8-bit uncompressed top-down bitmap (biHeight
// negative, rows padded to 4 bytes) into the client area at (xDest, yDest),
// 1:1, colours from the bitmap's colour table; returns how many rows it copied
// (0 for any other kind of bitmap). As for a bottom-up bitmap, ySrc and
// startScan are heights above the bitmap's bottom edge, both naming a lower
// edge: for a top-down bitmap of H rows the source rectangle's top row is row
// H - ySrc - h from the top, and bits holds `lines` rows starting at row
// H - startScan - lines from the top. So ySrc = startScan = 0, lines = H copies
// the whole bitmap from bits, top row at yDest. Rows outside the bitmap or the
// band, and pixels outside the client area, are skipped.
int SetDIBitsToDevice(HDC context, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT colourUse);

constexpr DWORD SRCCOPY = 0x00CC0020u;

// Copies the whole of an 8-bit uncompressed top-down bitmap (xSrc = ySrc =
// 0, srcW x srcH its whole size) into the destW x destH rectangle of the
// client area at (xDest, yDest), nearest-neighbour: each client pixel takes
// the bitmap pixel under its centre. Colours from the bitmap's colour table,
// usage DIB_RGB_COLORS, rop SRCCOPY; pixels outside the client area are
// skipped. Returns the bitmap's rows (0 for any other kind of copy).
int StretchDIBits(HDC context, int xDest, int yDest, int destW, int destH, int xSrc, int ySrc,
                  int srcW, int srcH, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);

// Change notifications: a handle that becomes signalled when a file in the
// watched directory is written, created, renamed or deleted.

// As on Windows, a kernel object's handle is untyped.
typedef void* HANDLE;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t{-1});

constexpr DWORD FILE_NOTIFY_CHANGE_FILE_NAME = 0x00000001u;  // created, renamed, deleted
constexpr DWORD FILE_NOTIFY_CHANGE_SIZE = 0x00000008u;
constexpr DWORD FILE_NOTIFY_CHANGE_LAST_WRITE = 0x00000010u;

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD QS_ALLINPUT = 0x04FFu;

// Watches the directory at path itself (watchSubtree FALSE) for the changes
// filter names; INVALID_HANDLE_VALUE when it cannot (GetLastPlatformError
// says why). In the browser, which has no directory to watch, the handle is
// valid and never signalled, and waiting on it returns WAIT_TIMEOUT at once.
HANDLE FindFirstChangeNotificationA(const char* path, BOOL watchSubtree, DWORD filter);

// Forgets the changes seen so far: the handle is unsignalled until the next
// one. Zero for a handle not made by FindFirstChangeNotificationA.
BOOL FindNextChangeNotification(HANDLE handle);

// Ends the watch and frees the handle.
BOOL FindCloseChangeNotification(HANDLE handle);

// WAIT_OBJECT_0 once the handle is signalled, WAIT_TIMEOUT after milliseconds
// (0: looks and returns at once), WAIT_FAILED for a handle it does not know.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Waits as WaitMessage does, until something new reaches the program, or one
// of the count handles is signalled, or milliseconds pass (INFINITE: no
// limit). WAIT_OBJECT_0 + i for a signalled handle i, WAIT_OBJECT_0 + count
// for something new from the system or in the queue, WAIT_TIMEOUT. waitAll
// FALSE, wakeMask QS_ALLINPUT. Over SDL the handles are looked at every 50 ms
// of the wait, since SDL cannot wait on them with its events; in the browser,
// where they are never signalled, the wait is WaitMessage's.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask);

#endif

// The records our callers fill in place with a whole 256-entry table. Ours
// above hold the table as they are; the system's declare a table of one entry
// and are allocated larger, so on Windows the full records are types of their
// own, laid out as the system's, which the two calls below take.
#ifdef _WIN32

struct LOGPALETTE256 {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[256];
};
static_assert(offsetof(LOGPALETTE256, palPalEntry) == offsetof(LOGPALETTE, palPalEntry),
              "the entries start where the system's record has them");

struct BITMAPINFO256 {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};
static_assert(offsetof(BITMAPINFO256, bmiColors) == offsetof(BITMAPINFO, bmiColors),
              "the colours start where the system's record has them");

inline HPALETTE CreatePalette(const LOGPALETTE256* record) {
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(record));
}

inline int SetDIBitsToDevice(HDC context, int xDest, int yDest, DWORD w, DWORD h, int xSrc,
                             int ySrc, UINT startScan, UINT lines, const void* bits,
                             const BITMAPINFO256* info, UINT colourUse) {
    return SetDIBitsToDevice(context, xDest, yDest, w, h, xSrc, ySrc, startScan, lines, bits,
                             reinterpret_cast<const BITMAPINFO*>(info), colourUse);
}

inline int StretchDIBits(HDC context, int xDest, int yDest, int destW, int destH, int xSrc,
                         int ySrc, int srcW, int srcH, const void* bits,
                         const BITMAPINFO256* info, UINT usage, DWORD rop) {
    return StretchDIBits(context, xDest, yDest, destW, destH, xSrc, ySrc, srcW, srcH, bits,
                         reinterpret_cast<const BITMAPINFO*>(info), usage, rop);
}

#else

typedef LOGPALETTE LOGPALETTE256;
typedef BITMAPINFO BITMAPINFO256;

#endif

static_assert(sizeof(BITMAPINFOHEADER) == 40, "the header is 40 bytes");
static_assert(sizeof(BITMAPINFO256) == 1064, "the header and 256 colours are 1064 bytes");
static_assert(sizeof(LOGPALETTE256) == 1028, "the version, the count and 256 entries");

// A letter's virtual key is its capital's character code; the system's
// headers name none of them.
constexpr int VK_P = 'P';

