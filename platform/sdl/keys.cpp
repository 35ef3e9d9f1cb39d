// SDL's keys and mouse buttons as the virtual keys the core keeps.

#include "platform/sdl/sdl_layer.h"

namespace layer {
namespace {

// One row per physical key. The left control key has bit 1 and the right one bit 2, so releasing
// one need not release VK_CONTROL while the other is held.
struct KeySource {
    SDL_Keycode key;
    int virtualKey;
    uint8_t sourceBit;  // keys with a left and a right side share one virtual key
};

// Order matters where two rows share a virtual key: SdlKeyForVirtualKey takes the first, so
// VK_RETURN gives SDLK_RETURN and not the keypad's key.
constexpr KeySource keySources[] = {
    {SDLK_ESCAPE, VK_ESCAPE, 1}, {SDLK_SPACE, VK_SPACE, 1},    {SDLK_LEFT, VK_LEFT, 1},
    {SDLK_RIGHT, VK_RIGHT, 1},   {SDLK_UP, VK_UP, 1},          {SDLK_DOWN, VK_DOWN, 1},
    {SDLK_RETURN, VK_RETURN, 1}, {SDLK_KP_ENTER, VK_RETURN, 2}, {SDLK_LCTRL, VK_CONTROL, 1},
    {SDLK_RCTRL, VK_CONTROL, 2}, {SDLK_LALT, VK_MENU, 1},      {SDLK_RALT, VK_MENU, 2},
    {SDLK_F2, VK_F2, 1},         {SDLK_F12, VK_F12, 1},       {SDLK_p, VK_P, 1},
    {SDLK_F5, VK_F5, 1},
};

struct ButtonSource {
    uint8_t button;
    int virtualKey;
};

constexpr ButtonSource buttonSources[] = {
    {SDL_BUTTON_LEFT, VK_LBUTTON},
    {SDL_BUTTON_RIGHT, VK_RBUTTON},
};

}  // namespace

// Keys and buttons that are not in the tables are ignored.
void UpdateKeys(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        for (const KeySource& source : keySources) {
            if (source.key != event.key.keysym.sym) continue;
            KeyChanged(WindowFromSdl(event.key.windowID), source.virtualKey, source.sourceBit,
                       event.type == SDL_KEYDOWN, event.key.repeat != 0);
        }
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        for (const ButtonSource& source : buttonSources) {
            if (source.button != event.button.button) continue;
            ButtonChanged(source.virtualKey, event.type == SDL_MOUSEBUTTONDOWN);
        }
    }
}

void PumpKeyEvents() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    // SDL_PeepEvents with SDL_GETEVENT does not gather new input itself, so without this call only
    // events already queued would be seen.
    SDL_PumpEvents();
    // Only these: every other event waits for the message queue's pump, which
    // may call the window procedure.
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP) > 0) UpdateKeys(event);
    // Buttons are taken after all the keys, so order holds within each kind but not between them.
    // The range ends at button releases and leaves motion queued.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP) > 0) {
        UpdateKeys(event);
    }
}

// The reverse lookup. A mouseButton of 0 means that key holds the answer; for a button, key is not
// written. On false neither output is touched.
bool SdlKeyForVirtualKey(int virtualKey, SDL_Keycode* key, uint8_t* mouseButton) {
    for (const ButtonSource& source : buttonSources) {
        if (source.virtualKey != virtualKey) continue;
        *mouseButton = source.button;
        return true;
    }
    for (const KeySource& source : keySources) {
        if (source.virtualKey != virtualKey) continue;
        *key = source.key;
        *mouseButton = 0;
        return true;
    }
    return false;
}

}  // namespace layer
