#pragma once
// One virtual X server per test case, and what the tests do on it through the
// ordinary X tools: find windows, read their geometry, take screenshots,
// drive the keyboard, the pointer and the focus.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/e2e/xwd_image.h"

struct XServer {
    Child process;
    std::string display;  // ":N"
    std::string logFile;  // the server's own output, for failure messages
};

// Starts Xvfb on a display number it picks itself, with one width x height x 24
// screen, and waits until it accepts connections. False with the reason.
bool StartXServer(XServer& server, int32_t width, int32_t height, const std::string& logFile,
                  std::string& reason);
void StopXServer(XServer& server);

// The X tools the suite drives, and the first of them not installed (empty
// when all are).
std::string MissingXTool();

typedef unsigned long WindowId;

// Viewable windows whose name is exactly title.
std::vector<WindowId> FindWindows(const XServer& server, const std::string& title);

struct WindowGeometry {
    int32_t x = 0;  // the client area's top-left corner on the screen
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool viewable = false;
    // The size hints the program supplied; -1 where it gave none.
    int32_t minimumWidth = -1;
    int32_t minimumHeight = -1;
    int32_t maximumWidth = -1;
    int32_t maximumHeight = -1;
};

bool QueryGeometry(const XServer& server, WindowId window, WindowGeometry& geometry,
                   std::string& reason);
WindowId RootWindowOf(const XServer& server);

// The whole screen.
bool TakeScreenshot(const XServer& server, RgbImage& image, std::string& reason);

// Runs xdotool with these arguments; true when it succeeded.
bool Xdotool(const XServer& server, const std::vector<std::string>& arguments);

// Sends window the close request a window manager sends when its close box is
// clicked: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW.
bool SendCloseRequest(const std::string& display, WindowId window, std::string& reason);
