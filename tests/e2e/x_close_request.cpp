// The close request without a window manager: the same client message that a
// window manager sends when the user clicks the close box.

#include <X11/Xlib.h>

#include "tests/e2e/x_session.h"

namespace {

// Xlib's default handler ends the process on any error; a window that is gone
// must fail the check, not the test run.
int xErrors = 0;
int CountError(Display*, XErrorEvent*) {
    ++xErrors;
    return 0;
}

}  // namespace

bool SendCloseRequest(const std::string& display, WindowId window, std::string& reason) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) {
        reason = "cannot connect to " + display;
        return false;
    }
    xErrors = 0;
    XErrorHandler previous = XSetErrorHandler(CountError);
    Atom protocols = XInternAtom(connection, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom(connection, "WM_DELETE_WINDOW", False);

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    Status sent = XSendEvent(connection, window, False, NoEventMask, &event);
    XSync(connection, False);
    XCloseDisplay(connection);
    XSetErrorHandler(previous);
    if (xErrors != 0) {
        reason = "the X server rejected the close request to window " + std::to_string(window);
        return false;
    }
    if (sent == 0) {
        reason = "XSendEvent could not send the close request";
        return false;
    }
    return true;
}
