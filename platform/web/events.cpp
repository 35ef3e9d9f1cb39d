// The page's keyboard, pointer and visibility events, through
// <emscripten/html5.h>. Callbacks run while the program sleeps in
// emscripten_sleep or a wait: they only add to a fixed array (no allocation,
// no window procedure) and wake the wait; PumpEvents hands them to the core.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "platform/web/web_layer.h"

namespace layer {
namespace {

constexpr int PendingCapacity = 256;
PageEvent pending[PendingCapacity];
int pendingCount = 0;
bool started = false;

struct KeyCode {
    const char* code;  // KeyboardEvent.code
    int virtualKey;
    uint8_t sourceBit;
};

// The keys the input device and the shell ask for.
constexpr KeyCode keyCodes[] = {
    {"Escape", VK_ESCAPE, 1},      {"Space", VK_SPACE, 1},        {"ArrowLeft", VK_LEFT, 1},
    {"ArrowRight", VK_RIGHT, 1},   {"ArrowUp", VK_UP, 1},         {"ArrowDown", VK_DOWN, 1},
    {"Enter", VK_RETURN, 1},       {"NumpadEnter", VK_RETURN, 2}, {"ControlLeft", VK_CONTROL, 1},
    {"ControlRight", VK_CONTROL, 2}, {"AltLeft", VK_MENU, 1},     {"AltRight", VK_MENU, 2},
    {"F2", VK_F2, 1},              {"F12", VK_F12, 1},            {"KeyP", VK_P, 1},
};

void Wake() {
    EM_ASM({ if (Module.demoWake) Module.demoWake(); });
}

void Add(const PageEvent& event) {
    if (event.kind == PageEventKind::Pointer) {
        // Only the latest position matters.
        for (int i = 0; i < pendingCount; ++i) {
            if (pending[i].kind == PageEventKind::Pointer) {
                pending[i] = event;
                return;
            }
        }
    }
    // A full array drops the event: a program that does not pump for 256
    // events has stopped listening anyway.
    if (pendingCount < PendingCapacity) pending[pendingCount++] = event;
    Wake();
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void*) {
    for (const KeyCode& key : keyCodes) {
        if (std::strcmp(key.code, event->code) != 0) continue;
        Add(PageEvent{PageEventKind::Key, type == EMSCRIPTEN_EVENT_KEYDOWN, event->repeat != 0,
                      key.sourceBit, key.virtualKey, 0, 0});
        return EM_TRUE;  // the page neither scrolls nor leaves on the scene's keys
    }
    return EM_FALSE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void*) {
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        Add(PageEvent{PageEventKind::Pointer, false, false, 0, 0, int32_t(event->targetX),
                      int32_t(event->targetY)});
        return EM_FALSE;
    }
    int virtualKey = event->button == 0 ? VK_LBUTTON : event->button == 2 ? VK_RBUTTON : 0;
    if (virtualKey == 0) return EM_FALSE;
    Add(PageEvent{PageEventKind::Button, type == EMSCRIPTEN_EVENT_MOUSEDOWN, false, 1, virtualKey,
                  0, 0});
    return EM_FALSE;
}

// The program is inactive exactly while the page is hidden: the keys are the
// whole page's, so focus moving inside the page or to another window (a
// click on the page's controls, a second monitor) leaves the scene running.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    Add(PageEvent{event->hidden ? PageEventKind::Inactive : PageEventKind::Active, false, false, 0,
                  0, 0, 0});
    return EM_FALSE;
}

// Where the pointer is in the window's own pixels: the canvas's CSS box
// stands for the client area (windowed, scaled by the page) or for the
// output the frame is fitted into (full screen), which the core maps.
void MovePointer(PlatformWindow* window, int32_t x, int32_t y) {
    if (window->exclusive) {
        PointerMoved(window, x, y);
        return;
    }
    double cssWidth = 0;
    double cssHeight = 0;
    emscripten_get_element_css_size("#screen", &cssWidth, &cssHeight);
    if (cssWidth <= 0 || cssHeight <= 0) return;
    PointerMoved(window, int32_t(x * window->clientWidth / cssWidth),
                 int32_t(y * window->clientHeight / cssHeight));
}

void Translate(const PageEvent& event) {
    PlatformWindow* window = PageWindow();
    switch (event.kind) {
    case PageEventKind::Key:
        KeyChanged(window, event.virtualKey, event.sourceBit, event.down, event.repeat);
        break;
    case PageEventKind::Button:
        ButtonChanged(event.virtualKey, event.down);
        break;
    case PageEventKind::Pointer:
        if (window) MovePointer(window, event.x, event.y);
        break;
    case PageEventKind::Active:
        if (window) FocusChanged(window, true);
        break;
    case PageEventKind::Inactive:
        if (window) FocusChanged(window, false);
        break;
    case PageEventKind::Quit:
        QuitRequested();
        break;
    }
}

bool IsKey(const PageEvent& event) {
    return event.kind == PageEventKind::Key || event.kind == PageEventKind::Button;
}

EM_ASYNC_JS(void, SleepUntilWoken, (int timeoutMs), {
    await new Promise(function(resolve) {
        Module.demoWake = resolve;
        if (timeoutMs >= 0) setTimeout(resolve, timeoutMs);
    });
    Module.demoWake = null;
});

}  // namespace

void StartPageEvents() {
    if (started) return;
    started = true;
    const char* page = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(page, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(page, nullptr, EM_TRUE, OnKey);
    emscripten_set_mousemove_callback("#screen", nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousedown_callback("#screen", nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(page, nullptr, EM_TRUE, OnMouse);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
}

bool StartEvents() {
    StartPageEvents();
    return true;
}

void PumpEvents() {
    // By index: translating may add nothing (callbacks run only while the
    // program sleeps), so the array is stable while it is read.
    for (int i = 0; i < pendingCount; ++i) Translate(pending[i]);
    pendingCount = 0;
}

void PumpKeyEvents() {
    int kept = 0;
    for (int i = 0; i < pendingCount; ++i) {
        if (IsKey(pending[i])) {
            Translate(pending[i]);
        } else {
            pending[kept++] = pending[i];
        }
    }
    pendingCount = kept;
}

void WaitForEvent(int timeoutMs) {
    if (pendingCount > 0) return;
    SleepUntilWoken(timeoutMs);
}

}  // namespace layer

// The page asks the program to end, as closing its window would (before it
// starts again on a user's data set).
extern "C" EMSCRIPTEN_KEEPALIVE void demo_request_quit() {
    layer::Add(layer::PageEvent{layer::PageEventKind::Quit, false, false, 0, 0, 0, 0});
}
