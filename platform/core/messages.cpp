// The message queue, fed from the implementation's events whenever it is
// pumped, and what those events become.

#include "platform/core/layer.h"
#include "platform/core/letterbox.h"

namespace layer {
namespace {

LPARAM PackPosition(int32_t x, int32_t y) {
    const uintptr_t word = (uintptr_t(uint32_t(y) & 0xFFFFu) << 16) | (uint32_t(x) & 0xFFFFu);
    return static_cast<LPARAM>(word);
}

enum class Taking { Leave, Remove };

PlatformWindow* WindowToPaint() {
    for (const auto& record : state.windows) {
        PlatformWindow* window = record.get();
        if (!window->destroyed && window->visible && !window->minimized && window->needsPaint) {
            return window;
        }
    }
    return nullptr;
}

// Posted messages first, then the quit, then a paint, as Windows orders them.
// A paint is never removed: it stays until BeginPaint validates the window.
bool NextMessage(MSG* message, Taking taking) {
    if (!state.queue.empty()) {
        *message = state.queue.front();
        if (taking == Taking::Remove) state.queue.erase(state.queue.begin());
        return true;
    }
    if (state.quitPosted) {
        *message = MSG{nullptr, WM_QUIT, state.quitCode, 0};
        if (taking == Taking::Remove) state.quitPosted = false;
        return true;
    }
    if (PlatformWindow* window = WindowToPaint()) {
        window->paintReported = true;
        *message = MSG{window, WM_PAINT, 0, 0};
        return true;
    }
    return false;
}

// What WaitMessage does not wait for: a posted message or the quit, or a paint
// asked for since a peek or fetch last reported one.
bool SomethingNewWaits() {
    if (!state.queue.empty() || state.quitPosted) return true;
    const PlatformWindow* window = WindowToPaint();
    return window != nullptr && !window->paintReported;
}

}  // namespace

void PointerMoved(PlatformWindow* window, int32_t x, int32_t y) {
    if (window->exclusive && window->frameWidth > 0) {
        int32_t outputWidth = 0;
        int32_t outputHeight = 0;
        OutputSize(window, &outputWidth, &outputHeight);
        const FrameRectangle shown =
            FitFrame(outputWidth, outputHeight, window->frameWidth, window->frameHeight,
                     state.settings.frameFit);
        OutputToFrame(shown, window->frameWidth, window->frameHeight, x, y, &x, &y);
    } else if (window->scale > 1) {
        const FrameRectangle shown{0, 0, window->clientWidth * window->scale,
                                   window->clientHeight * window->scale};
        OutputToFrame(shown, window->clientWidth, window->clientHeight, x, y, &x, &y);
    }
    const LPARAM position = PackPosition(x, y);
    // Only the latest position matters: a waiting move takes it in place.
    for (MSG& waiting : state.queue) {
        if (waiting.hwnd == window && waiting.message == WM_MOUSEMOVE) {
            waiting.lParam = position;
            return;
        }
    }
    Post(window, WM_MOUSEMOVE, 0, position);
}

void FocusChanged(PlatformWindow* window, bool gained) {
    // Another program takes the screen: the flipping chain loses its memory.
    if (!gained && window->exclusive) LoseExclusiveSurfaces();
    SetApplicationActive(gained);
}

void Exposed(PlatformWindow* window) {
    if (window->exclusive) {
        ShowExclusiveFrameAgain();
    } else {
        AskForPaint(window);
    }
}

void Minimized(PlatformWindow* window) { window->minimized = true; }

void Restored(PlatformWindow* window) {
    window->minimized = false;
    AskForPaint(window);
}

void CloseRequested(PlatformWindow* window) { Post(window, WM_CLOSE, 0, 0); }

void QuitRequested() {
    bool any = false;
    for (const auto& record : state.windows) {
        if (record->destroyed) continue;
        Post(record.get(), WM_CLOSE, 0, 0);
        any = true;
    }
    if (!any) PostQuitMessage(0);
}

void Post(PlatformWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
    state.queue.push_back(MSG{window, message, wParam, lParam});
}

void DropMessagesFor(PlatformWindow* window) {
    for (auto it = state.queue.begin(); it != state.queue.end();) {
        it = it->hwnd == window ? state.queue.erase(it) : it + 1;
    }
}

}  // namespace layer

using layer::state;

void PostQuitMessage(int exitCode) {
    state.quitPosted = true;
    state.quitCode = static_cast<WPARAM>(exitCode);
}

BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT flags) {
    (void)window, (void)first, (void)last, (void)flags;
    ++state.peeks;
    // A copy: the callback may replace itself.
    if (state.onPeek) std::function<void(int64_t)>(state.onPeek)(state.peeks);
    layer::PumpEvents();
    return layer::NextMessage(message, layer::Taking::Leave) ? 1 : 0;
}

BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last) {
    (void)window, (void)first, (void)last;
    for (;;) {
        layer::PumpEvents();
        if (layer::NextMessage(message, layer::Taking::Remove)) {
            return message->message == WM_QUIT ? 0 : 1;
        }
        // Nothing waits: sleep until an event comes.
        layer::WaitForEvent(100);
    }
}

namespace layer {

bool BeginWait() {
    ++state.waits;
    // A copy: the callback may replace itself.
    if (state.onWait) std::function<void(int64_t)>(state.onWait)(state.waits);
    return SomethingNewWaits();
}

}  // namespace layer

BOOL WaitMessage() {
    if (layer::BeginWait()) return 1;
    // The next peek pumps what woke it.
    layer::WaitForEvent(-1);
    return 1;
}

BOOL TranslateMessage(const MSG* message) {
    (void)message;
    return 0;
}

LRESULT DispatchMessageA(const MSG* message) {
    if (message == nullptr) return 0;
    PlatformWindow* window = layer::LiveWindow(message->hwnd);
    if (window == nullptr) return 0;
    return layer::Send(window, message->message, message->wParam, message->lParam);
}
