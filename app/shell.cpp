#include "app/shell.h"

#include <cstdio>

#include "app/devices.h"
#include "app/frame_driver.h"
#include "app/frame_views.h"
#include "app/input_device.h"

HINSTANCE appInstance = nullptr;

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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
        return 1;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand) {
    (void)previousInstance, (void)commandLine, (void)showCommand;
    appInstance = instance;

    WNDCLASSA windowClass{};
    windowClass.style = 0;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_EXCLAMATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = "tERMOlUNDA";
    // Without the class no window can be made, so CreateDevices reports it.
    if (RegisterClassA(&windowClass) == 0) PostQuitMessage(0);

    CreateDevices();

    // Zeroed: the result is 0 when no message was fetched at all.
    MSG message{};
    if (display && input) {
        while (running) {
            if (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
                if (!GetMessageA(&message, nullptr, 0, 0)) running = 0;
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            if (active) {
                // F2 is the shell's: it steps the view the display shows.
                if (GetAsyncKeyState(VK_F2) & 1) StepLiveView(*display);
                RunFrame();
            } else if (running) {
                // Nothing is drawn while inactive: sleep until the system has
                // something new (the activation, an exposure, a close, the quit).
                WaitMessage();
            }
        }
    }

    const bool displayMade = display != nullptr;
    const bool inputMade = input != nullptr;
    delete display;
    display = nullptr;
    ResetLiveView();
    delete input;
    input = nullptr;

    if (!displayMade) {
        std::fprintf(stderr, "%s: cannot open the display: %s\n", programName,
                     displayFailure ? displayFailure : "");
        return 1;
    }
    if (!inputMade) {
        std::fprintf(stderr, "%s: out of memory for the input device\n", programName);
        return 1;
    }
    if (!loadFailure.empty()) {
        std::fprintf(stderr, "%s: %s\n", programName, loadFailure.c_str());
        return 1;
    }
    return static_cast<int>(message.wParam);
}
