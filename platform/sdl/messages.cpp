// The message queue, fed from SDL's events whenever it is pumped.

#include "platform/sdl/layer.h"
#include "platform/sdl/letterbox.h"

namespace layer {
namespace {

LPARAM PackPosition(int32_t x, int32_t y) {
    const uintptr_t word = (uintptr_t(uint32_t(y) & 0xFFFFu) << 16) | (uint32_t(x) & 0xFFFFu);
    return static_cast<LPARAM>(word);
}

void PostPointer(PlatformWindow* window, int32_t x, int32_t y) {
    if (window->exclusive && window->frameWidth > 0) {
        int windowWidth = 0;
        int windowHeight = 0;
        SDL_GetWindowSize(window->sdlWindow, &windowWidth, &windowHeight);
        const FrameRectangle shown =
            FitFrame(windowWidth, windowHeight, window->frameWidth, window->frameHeight);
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

void CloseEveryWindow() {
    bool any = false;
    for (const auto& record : state.windows) {
        if (record->destroyed) continue;
        Post(record.get(), WM_CLOSE, 0, 0);
        any = true;
    }
    if (!any) PostQuitMessage(0);
}

void TranslateWindowEvent(const SDL_WindowEvent& event) {
    PlatformWindow* window = WindowFromSdl(event.windowID);
    if (window == nullptr) return;
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        SetApplicationActive(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Another program takes the screen: the flipping chain loses its memory.
        if (window->exclusive) LoseExclusiveSurfaces();
        SetApplicationActive(false);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        if (window->exclusive) {
            ShowExclusiveFrameAgain();
        } else {
            AskForPaint(window);
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        window->minimized = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        window->minimized = false;
        AskForPaint(window);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Post(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void Translate(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        UpdateKeys(event);
        break;
    case SDL_MOUSEMOTION:
        if (PlatformWindow* window = WindowFromSdl(event.motion.windowID)) {
            PostPointer(window, event.motion.x, event.motion.y);
        }
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    case SDL_QUIT:
        CloseEveryWindow();
        break;
    default:
        break;
    }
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

void PumpEvents() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Translate(event);
    HandleLayerKeys();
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
        // Nothing waits: sleep in SDL until an event comes.
        if (layer::StartEvents()) {
            SDL_WaitEventTimeout(nullptr, 100);
        } else {
            SDL_Delay(100);
        }
    }
}

BOOL WaitMessage() {
    ++state.waits;
    // A copy: the callback may replace itself.
    if (state.onWait) std::function<void(int64_t)>(state.onWait)(state.waits);
    if (layer::SomethingNewWaits()) return 1;
    if (!layer::StartEvents()) {
        // No event can come without SDL's queue; come back now and then.
        SDL_Delay(100);
        return 1;
    }
    // SDL sleeps in the display connection (or polls its queue every
    // millisecond on drivers that cannot sleep) until an event is queued; the
    // next peek pumps it. Each round's limit only bounds a wake-up missed.
    while (SDL_WaitEventTimeout(nullptr, 1000) == 0) {
    }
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
