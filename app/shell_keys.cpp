#include "app/shell_keys.h"

#include "app/frame_driver.h"
#include "app/frame_save.h"
#include "app/live_view.h"
#include "app/scene_reload.h"
#include "platform/win32.h"

bool scenePaused = false;

namespace {

// F12's WM_KEYDOWN messages, repeats not counted, since the last pass.
UINT f12KeyDowns = 0;

}  // namespace

void CountShellKeyMessage(WPARAM wParam, LPARAM lParam) {
    const bool repeat = (static_cast<uintptr_t>(lParam) >> 30 & 1) != 0;
    if (wParam == VK_F12 && !repeat) ++f12KeyDowns;
}

void HandleShellKeys(SpanDisplay& display) {
    if (GetAsyncKeyState(VK_P) & 1) scenePaused = !scenePaused;
    // One file a press: presses between two passes show the same frame.
    UINT presses = f12KeyDowns;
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
