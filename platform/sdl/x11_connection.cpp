#include "platform/sdl/x11_connection.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

#include "platform/core/lifetime.h"

namespace {

// Xlib calls this once, from whichever call found the connection broken; a
// handler that returns makes Xlib end the process with its own message.
[[noreturn]] int LostConnection(Display* display) {
    const char* name = DisplayString(display);
    std::fprintf(stderr, "%s: lost the connection to the display \"%s\"\n", ProgramName(),
                 name ? name : "");
    std::fflush(stderr);
    _exit(1);
}

}  // namespace

// SDL loads the same libX11 that we link, so the handler is the one it uses.
void WatchX11Connection() { XSetIOErrorHandler(LostConnection); }
