// Window classes and window records, each over one native window.

#include "platform/core/layer.h"
#include "platform/core/letterbox.h"

namespace layer {
namespace {

// The layer's own frame metrics. The system draws the real frame outside
// the native window, so these only make AdjustWindowRectEx and
// CreateWindowExA agree: a caller that sizes its window through one gets
// exactly its client area from the other.
constexpr LONG FrameBorder = 4;
// Caption and borders together add 8 to the width and 4 + 24 + 4 = 32 to the height, so a 640 x
// 480 client area needs a 648 x 512 window.
constexpr LONG CaptionHeight = 24;

// Names are compared exactly, case included. The result points into state.classes, so it holds
// only until the next RegisterClassA, whose push_back may move the records.
const WindowClass* FindClass(const char* name) {
    if (name == nullptr) return nullptr;
    for (const WindowClass& windowClass : state.classes) {
        if (windowClass.name == name) return &windowClass;
    }
    return nullptr;
}

}  // namespace

// Compares addresses and does not look inside the handle, so a null or unknown one simply finds no
// record. A destroyed window is still in the list but gives null as well.
PlatformWindow* LiveWindow(HWND window) {
    for (const auto& record : state.windows) {
        if (record.get() == window) return record->destroyed ? nullptr : record.get();
    }
    return nullptr;
}

LRESULT Send(PlatformWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
    return window->procedure(window, message, wParam, lParam);
}

// Hides and marks the window but frees nothing: the record and its native window stay until
// DestroyAllWindows. A second call on a destroyed window does nothing.
void DestroyWindow(PlatformWindow* window) {
    if (window->destroyed) return;
    window->visible = false;
    if (window->native) HideNativeWindow(window);
    // Sent while the window still counts as live, so the procedure can use its handle in calls
    // that go through LiveWindow.
    Send(window, WM_DESTROY, 0, 0);
    window->destroyed = true;
    // Last, so that messages the procedure posted to this window during WM_DESTROY are dropped
    // too.
    DropMessagesFor(window);
}

void SetApplicationActive(bool focused) {
    if (state.applicationActive == focused) return;
    // Stored before the messages go out, so a procedure that reports the same state again returns
    // at the test above instead of sending another round.
    state.applicationActive = focused;
    // By index: a window procedure may make windows while it is called.
    for (size_t i = 0; i < state.windows.size(); ++i) {
        // The record itself stays put when the vector grows, so this pointer outlives a window
        // made during the call. The destroyed test runs for each window in turn, since an earlier
        // procedure may have destroyed a later one.
        PlatformWindow* window = state.windows[i].get();
        if (!window->destroyed) Send(window, WM_ACTIVATEAPP, focused ? 1 : 0, 0);
    }
}

// Clearing paintReported makes this a new request, even if an earlier paint was reported and not
// yet carried out.
void AskForPaint(PlatformWindow* window) {
    window->needsPaint = true;
    window->paintReported = false;
}

// A fixed scale from the settings is taken as it is, without a look at the screen. Otherwise the
// fit sets aside 8 across and 32 down for the frame, and an unknown work area gives 1.
int32_t ScaleForWindow(int32_t clientWidth, int32_t clientHeight) {
    if (!state.settings.scaleToFit) return state.settings.scale;
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    if (!WorkAreaSize(&areaWidth, &areaHeight)) return 1;
    return LargestFittingScale(areaWidth, areaHeight, clientWidth, clientHeight, 2 * FrameBorder,
                               CaptionHeight + 2 * FrameBorder, LargestWindowScale);
}

// Sends no WM_DESTROY. Native windows go first, while their records still exist; clearing the list
// then frees the records and leaves every window handle dangling.
void DestroyAllWindows() {
    for (const auto& record : state.windows) {
        if (record->native) DestroyNativeWindow(record->native);
        record->native = nullptr;
    }
    state.windows.clear();
}

}  // namespace layer

using layer::state;

// The icon is static, so the handle stays valid and is the same at each call; the caller has
// nothing to free.
HICON LoadIconA(HINSTANCE instance, const char* name) {
    static PlatformIcon exclamation{32515};
    if (instance == nullptr && name == IDI_EXCLAMATION) return &exclamation;
    layer::Fail("LoadIconA: the layer has only the system's exclamation icon");
    return nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, const char* name) {
    static PlatformCursor arrow{32512};
    if (instance == nullptr && name == IDC_ARROW) return &arrow;
    layer::Fail("LoadCursorA: the layer has only the system's arrow cursor");
    return nullptr;
}

// The result is the class's position counted from 1: the first class gets 1, the second 2, which
// keeps 0 free for failure. Names must be unique because FindClass stops at the first match.
ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr ||
        windowClass->lpszClassName == nullptr) {
        layer::Fail("RegisterClassA: a class needs a name and a window procedure");
        return 0;
    }
    if (layer::FindClass(windowClass->lpszClassName)) {
        layer::Fail(std::string("RegisterClassA: class \"") + windowClass->lpszClassName +
                    "\" is already registered");
        return 0;
    }
    state.classes.push_back(layer::WindowClass{windowClass->lpszClassName,
                                               windowClass->lpfnWndProc});
    return static_cast<ATOM>(state.classes.size());
}

// Grows a client rectangle to the outer one: (0, 0, 640, 480) with a caption becomes (-4, -28,
// 644, 484). Without one it stays as it is. On FALSE the rectangle is untouched.
BOOL AdjustWindowRectEx(RECT* rectangle, DWORD style, BOOL hasMenu, DWORD extendedStyle) {
    if (rectangle == nullptr || hasMenu || extendedStyle != 0) return FALSE;
    // All the bits of WS_CAPTION must be set; a style with only some of them gets no frame.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        rectangle->left -= layer::FrameBorder;
        rectangle->right += layer::FrameBorder;
        rectangle->top -= layer::FrameBorder + layer::CaptionHeight;
        rectangle->bottom += layer::FrameBorder;
    }
    return 1;
}

HWND CreateWindowExA(DWORD extendedStyle, const char* className, const char* title, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* creationData) {
    (void)instance;
    const layer::WindowClass* windowClass = layer::FindClass(className);
    if (windowClass == nullptr) {
        layer::Fail(std::string("no window class \"") + (className ? className : "") +
                    "\" is registered");
        return nullptr;
    }
    if (extendedStyle != 0 || parent != nullptr || menu != nullptr || creationData != nullptr) {
        layer::Fail("CreateWindowExA: extended styles, parents, menus and creation data are "
                    "not supported");
        return nullptr;
    }
    // First: without video the caller's sizes (from GetSystemMetrics) are 0,
    // and the system's reason is the one worth reporting.
    if (!layer::StartVideo()) return nullptr;
    const bool captioned = (style & WS_CAPTION) == WS_CAPTION;
    // Adjusting an empty rectangle yields the bare margins: left -4, top -28, right 4, bottom 4.
    // Their differences turn an outer 648 x 512 into a 640 x 480 client area.
    RECT frame{0, 0, 0, 0};
    if (captioned) AdjustWindowRectEx(&frame, WS_CAPTION, FALSE, 0);
    const int clientWidth = width - (frame.right - frame.left);
    const int clientHeight = height - (frame.bottom - frame.top);
    if (clientWidth <= 0 || clientHeight <= 0) {
        layer::Fail("CreateWindowExA: the window has no client area (" + std::to_string(width) +
                    " x " + std::to_string(height) + ")");
        return nullptr;
    }
    // Only captioned windows are enlarged; others show their client area pixel for pixel.
    const int32_t scale = captioned ? layer::ScaleForWindow(clientWidth, clientHeight) : 1;
    // The caller's position is the outer corner, the native one the client's: (100, 50) with a
    // caption becomes (104, 78). CW_USEDEFAULT is a marker, not a coordinate, so it must pass
    // unshifted.
    layer::NativeWindow* native =
        layer::CreateNativeWindow(title ? title : "", x == CW_USEDEFAULT ? x : x - frame.left,
                                  y == CW_USEDEFAULT ? y : y - frame.top, clientWidth,
                                  clientHeight, scale, captioned);
    if (native == nullptr) return nullptr;

    // The record is made only once the native window exists, so a failed creation leaves nothing
    // in the list.
    auto window = std::make_unique<PlatformWindow>();
    window->procedure = windowClass->procedure;
    window->native = native;
    window->clientWidth = clientWidth;
    window->clientHeight = clientHeight;
    window->scale = scale;
    // One pixel per client pixel, black at first; the scale does not enter into this size.
    window->clientPixels.assign(size_t(clientWidth) * size_t(clientHeight),
                                layer::NativeColour(0, 0, 0));
    layer::ClientChanged(window.get());
    state.windows.push_back(std::move(window));
    return state.windows.back().get();
}

// Returns whether the window was visible before the call, not whether showing it worked.
BOOL ShowWindow(HWND handle, int command) {
    (void)command;
    PlatformWindow* window = layer::LiveWindow(handle);
    if (window == nullptr) return FALSE;
    const bool wasVisible = window->visible;
    layer::ShowNativeWindow(window);
    // Tested before the flags below change: a window already on show keeps its picture and needs
    // no new paint.
    if (!wasVisible || window->minimized) layer::AskForPaint(window);
    window->visible = true;
    window->minimized = false;
    // Last, because it may call window procedures, which should find this window visible and no
    // longer minimized.
    layer::SetApplicationActive(true);
    return wasVisible ? 1 : 0;
}

// Calls the procedure directly instead of posting, so the paint has been handled by the time this
// returns.
BOOL UpdateWindow(HWND handle) {
    PlatformWindow* window = layer::LiveWindow(handle);
    if (window == nullptr) return FALSE;
    if (window->visible && window->needsPaint) layer::Send(window, WM_PAINT, 0, 0);
    return 1;
}

// Minimizes and does not destroy. visible stays set, so ShowWindow relies on minimized to know
// that a repaint is due.
BOOL CloseWindow(HWND handle) {
    PlatformWindow* window = layer::LiveWindow(handle);
    if (window == nullptr) return FALSE;
    layer::MinimizeNativeWindow(window);
    window->minimized = true;
    return 1;
}

// A procedure that wants to keep its window open must handle WM_CLOSE itself. Passed on to here,
// it destroys the window, and the procedure receives WM_DESTROY before this call returns.
LRESULT DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)wParam, (void)lParam;
    PlatformWindow* window = layer::LiveWindow(handle);
    if (window != nullptr && message == WM_CLOSE) layer::DestroyWindow(window);
    return 0;
}
