#include "app/shell_keys.h"

#include "app/frame_driver.h"
#include "app/frame_save.h"
#include "app/live_view.h"
#include "app/scene_reload.h"
#include "platform/win32.h"

bool scenePaused = false;

namespace {

// F12's WM_KEYDOWN messages since the last pass; none over our layer.
UINT f12KeyDowns = 0;

}  // namespace

void CountShellKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const bool repeat = (static_cast<uintptr_t>(lParam) >> 30 & 1) != 0;
    if (message == WM_KEYDOWN && wParam == VK_F12 && !repeat) ++f12KeyDowns;
}

void HandleShellKeys(SpanDisplay& display) {
    if (GetAsyncKeyState(VK_P) & 1) scenePaused = !scenePaused;
    // One file a press: presses between two passes show the same frame.
    // The system sends the messages and our layer counts presses: never both.
    UINT presses = TakeKeyPresses(VK_F12) + f12KeyDowns;
    f12KeyDowns = 0;
    for (; presses > 0; --presses) SaveShownFrame(display);
    if (GetAsyncKeyState(VK_F5) & 1) ReloadDataSet(scenePaused);
    if (!scenePaused) {
        if (GetAsyncKeyState(VK_F2) & 1) StepLiveView(display);
        return;
    }
    // The frame driver sees ESC only in a frame, and none runs now.
    if (GetAsyncKeyState(VK_ESCAPE) != 0) {
        demoState.state = Stop;
        RunFrame();
    }
}
