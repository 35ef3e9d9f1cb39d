// What makes this library demo-gdi: its name and its devices.

#include <string>

#include "app/devices.h"
#include "display/gdi/gdi_display.h"
#include "render/out_of_memory.h"

const char* const programName = "demo-gdi";

namespace {
std::string failure;  // displayFailure points here
}

// The shell has named the program before this is called: an allocation that
// fails here ends it with the out-of-memory line (render/out_of_memory.h).
void CreateDevices() {
    const OutOfMemoryTask task("opening the display");
    GdiDisplay* made = new GdiDisplay(480, 270, "pALISTO");
    if (!made->setupFailure.empty()) {
        failure = made->setupFailure;
        delete made;
        made = nullptr;
    }
    display = made;
    displayFailure = made ? "" : failure.c_str();
    input = new SystemInput;
}
