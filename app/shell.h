#pragma once
// The entry point and the window plumbing that both programs share.

#include <string>

#include "app/pacer.h"
#include "platform/win32.h"

// What the entry point tells the shell before WinMain.
struct ShellSettings {
    const char* programName = "";  // starts every line the shell writes
    const char* windowClass = "";  // registered by WinMain; the displays' windows have it
    std::string saveDirectory;     // where F12 saves; empty for the current directory
    // Waits after each frame where presenting does not wait for the refresh
    // (the Windows build); null where the display or the layer paces itself.
    FramePacer* pacer = nullptr;
};
extern ShellSettings shellSettings;

// The program's instance, stored by WinMain before anything else; the
// program's CreateDevices hands it to the display for its window.
extern HINSTANCE appInstance;

// Registers shellSettings.windowClass, has CreateDevices make the display and the
// input device, and runs the message loop: each pass takes at most one waiting
// message without waiting and dispatches it (after a WM_KEYDOWN or WM_KEYUP
// also the key messages that wait next, so that the pass sees every key), then,
// while the program is active, reads the programs' own keys
// (app/shell_keys.h) and runs one frame unless paused, then waits for the next
// one when shellSettings.pacer is set; while it is inactive or paused it waits
// in WaitMessage for something new, until running is cleared. After StartTimedRun
// (app/timed_run.h) the scripted user is the input and each frame is timed.
// Deletes the display, then the input device. Returns the quit message's
// wParam when the loop ended on it (0 after a closed window) and 0 when it
// ended after ESC, or 1 after writing one line to standard error when the
// display could not be opened or the data could not be loaded.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine,
                   int showCommand);

// The window procedure of the shell's class: WM_DESTROY queues the quit message,
// WM_PAINT repaints the display (if there is one yet), WM_ACTIVATEAPP sets
// active, WM_MOUSEMOVE stores the pointer position in frame pixels
// (Display::ClientToFrame) and answers 1, WM_KEYDOWN is counted for the
// shell's keys (CountShellKeyMessage) and handled by DefWindowProcA, as
// everything else is.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
