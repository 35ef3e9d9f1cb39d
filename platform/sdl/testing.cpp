// The test hooks of platform/testing.h that go through SDL: events pushed
// into SDL's queue, and the window's size and picture read back.

#include "platform/sdl/sdl_layer.h"

using layer::state;

namespace {

// Gives 0, an ID SDL assigns to no window, when no record matches the handle or its native part is
// gone.
Uint32 WindowIdOf(HWND handle) {
    for (const auto& record : state.windows) {
        if (record.get() == handle && record->native) {
            return SDL_GetWindowID(record->native->sdlWindow);
        }
    }
    return 0;
}

// The queue must exist before the push, so the event system is started first; if that fails, the
// event is dropped. SDL copies the event, so callers may pass a local one.
void Push(SDL_Event& event) {
    if (!layer::StartEvents()) return;
    event.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

void PushWindowEvent(HWND window, SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = WindowIdOf(window);
    event.window.event = static_cast<Uint8>(id);
    Push(event);
}

// Key and button hooks take no window, so their events are addressed to the last record in the
// list. The emptiness test guards back().
Uint32 NewestWindowId() {
    return state.windows.empty() ? 0 : WindowIdOf(state.windows.back().get());
}

}  // namespace

void TestKey(int virtualKey, KeyAction action) {
    SDL_Keycode key = SDLK_UNKNOWN;
    uint8_t button = 0;
    // A virtual key without an SDL counterpart pushes nothing.
    if (!layer::SdlKeyForVirtualKey(virtualKey, &key, &button)) return;
    const bool down = action != KeyAction::Release;
    SDL_Event event{};
    // A nonzero button selects the mouse event; key is not used then.
    if (button != 0) {
        if (action == KeyAction::Repeat) return;  // buttons do not repeat
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = NewestWindowId();
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
    } else {
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = NewestWindowId();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        // A repeat is a further key-down with this flag set: Repeat gives SDL_KEYDOWN, SDL_PRESSED
        // and repeat 1, with no release in between.
        event.key.repeat = action == KeyAction::Repeat ? 1 : 0;
        event.key.keysym.sym = key;
        // SDL derives the scancode from the key through its current keyboard layout.
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    }
    Push(event);
}

// Only the absolute position is filled in; the relative motion stays 0.
void TestMovePointer(HWND window, int32_t x, int32_t y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = WindowIdOf(window);
    event.motion.x = x;
    event.motion.y = y;
    Push(event);
}

void TestFocus(HWND window, FocusChange change) {
    PushWindowEvent(window, change == FocusChange::Gained ? SDL_WINDOWEVENT_FOCUS_GAINED
                                                          : SDL_WINDOWEVENT_FOCUS_LOST);
}

void TestExpose(HWND window) { PushWindowEvent(window, SDL_WINDOWEVENT_EXPOSED); }

void TestRequestClose(HWND window) { PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE); }

void TestRequestQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    Push(event);
}

// Reads SDL's own window size, so a client area of 320 x 200 created at scale 2 gives 640 x 400.
// On false the outputs are left untouched.
bool TestClientSize(HWND handle, int32_t* width, int32_t* height) {
    PlatformWindow* window = layer::LiveWindow(handle);
    if (window == nullptr) return false;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window->native->sdlWindow, &w, &h);
    *width = w;
    *height = h;
    return true;
}

// Both sizes are zeroed before the lookup, so a window that is gone yields 0 x 0 with an empty
// vector.
std::vector<uint32_t> TestReadWindowPixels(HWND handle, int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    PlatformWindow* window = layer::LiveWindow(handle);
    if (window == nullptr) return {};
    return layer::ReadShownPixels(window, width, height);
}

