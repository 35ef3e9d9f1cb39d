#pragma once
// What a display makes its window with. The shell registers the class and
// keeps the instance; the program's CreateDevices hands both to the display
// with the program's title, so no display needs the shell.

#include "platform/win32.h"

struct WindowSettings {
    const char* title = "";        // the window's caption
    const char* windowClass = "";  // a registered class, whose procedure gets the window's messages
    HINSTANCE instance = nullptr;  // the program's, as WinMain was given it
};
