#include "app/shell.h"

#include <cstdio>

#include "app/data_watch.h"
#include "app/devices.h"
#include "app/frame_driver.h"
#include "app/input_device.h"
#include "app/live_view.h"
#include "app/scene_reload.h"
#include "app/shell_keys.h"
#include "app/timed_run.h"
#include "base/out_of_memory.h"

HINSTANCE appInstance = nullptr;
ShellSettings shellSettings;

namespace {

bool IsKeyMessage(UINT message) { return message == WM_KEYDOWN || message == WM_KEYUP; }

}  // namespace

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        if (display) display->Paint();
        return 0;
    case WM_ACTIVATEAPP:
        active = static_cast<uint8_t>(wParam & 0xFF);
        return 0;
    case WM_MOUSEMOVE: {
        const uintptr_t position = static_cast<uintptr_t>(lParam);
        mouseX = static_cast<int32_t>(position & 0xFFFF);
        mouseY = static_cast<int32_t>((position >> 16) & 0xFFFF);
        if (display) display->ClientToFrame(&mouseX, &mouseY);
        return 1;
    }
    case WM_KEYDOWN:
        CountShellKeyMessage(wParam, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine,
                   int showCommand) {
    (void)previousInstance, (void)commandLine, (void)showCommand;
    // First, so that no allocation of the program or the layer can throw.
    ReportOutOfMemoryAs(shellSettings.programName);
    const OutOfMemoryTask task("running the scene");
    appInstance = instance;

    WNDCLASSA windowClass{};
    windowClass.style = 0;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_EXCLAMATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = shellSettings.windowClass;
    // Without the class no window can be made, so CreateDevices reports it.
    if (RegisterClassA(&windowClass) == 0) PostQuitMessage(0);

    CreateDevices();
    // A timed run's scripted user stands in for the system's input.
    const bool timed = TimedRunStarted();
    if (timed && input) {
        delete input;
        input = MakeTimedRunInput();
    }

    StartDataWatch(dataDirectory);

    MSG message{};
    // The quit message's code, or 0 when the loop ends on ESC: the last message
    // fetched before that may be any (on Windows, the key's own WM_KEYUP,
    // whose wParam is the key).
    int exitCode = 0;
    if (display) {
        while (running) {
            // One message a pass; after a key message the next ones too
            // while they are key messages, so that every key pressed since
            // the last pass is seen before this pass reads the keys.
            for (bool first = true; PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
                 first = false) {
                if (!first && !IsKeyMessage(message.message)) break;
                if (!GetMessageA(&message, nullptr, 0, 0)) {
                    running = 0;
                    exitCode = static_cast<int>(message.wParam);
                }
                TranslateMessage(&message);
                DispatchMessageA(&message);
                if (!IsKeyMessage(message.message)) break;
            }
            if (DataChangeSettled()) ReloadDataSet(!active || scenePaused);
            if (active) HandleShellKeys(*display);
            if (active && !scenePaused) {
                if (timed) {
                    RunTimedFrame();
                } else {
                    RunFrame();
                    if (shellSettings.pacer) shellSettings.pacer->WaitForNextFrame();
                }
            } else if (running) {
                // Nothing is drawn while inactive or paused: sleep until the
                // system has something new (the activation, an exposure, a
                // key, a close, the quit) or the data set changes.
                WaitForMessageOrDataChange();
            }
        }
    }

    StopDataWatch();
    const bool displayMade = display != nullptr;
    delete display;
    display = nullptr;
    ResetLiveView();
    scenePaused = false;
    delete input;
    input = nullptr;

    if (!displayMade) {
        std::fprintf(stderr, "%s: cannot open the display: %s\n", shellSettings.programName,
                     displayFailure ? displayFailure : "");
        return 1;
    }
    if (!loadFailure.empty()) {
        std::fprintf(stderr, "%s: %s\n", shellSettings.programName, loadFailure.c_str());
        return 1;
    }
    return exitCode;
}
