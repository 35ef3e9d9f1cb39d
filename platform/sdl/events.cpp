// SDL's events as the core's: pumped into the message queue, and waited for.

#include "platform/sdl/sdl_layer.h"

namespace layer {
namespace {

void TranslateWindowEvent(const SDL_WindowEvent& event) {
    PlatformWindow* window = WindowFromSdl(event.windowID);
    if (window == nullptr) return;
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        FocusChanged(window, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        FocusChanged(window, false);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        Exposed(window);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Minimized(window);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        Restored(window);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        CloseRequested(window);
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
            PointerMoved(window, event.motion.x, event.motion.y);
        }
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    case SDL_QUIT:
        QuitRequested();
        break;
    default:
        break;
    }
}

}  // namespace

void PumpEvents() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Translate(event);
}

void WaitForEvent(int timeoutMs) {
    if (!StartEvents()) {
        // No event can come without SDL's queue; come back now and then.
        SDL_Delay(100);
        return;
    }
    if (timeoutMs >= 0) {
        SDL_WaitEventTimeout(nullptr, timeoutMs);
        return;
    }
    // SDL sleeps in the display connection (or polls its queue every
    // millisecond on drivers that cannot sleep) until an event is queued.
    // Each round's limit only bounds a wake-up missed.
    while (SDL_WaitEventTimeout(nullptr, 1000) == 0) {
    }
}

}  // namespace layer
