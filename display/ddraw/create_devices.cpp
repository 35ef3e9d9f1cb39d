// What makes this library demo-ddraw: its name and its devices.

#include <new>
#include <string>

#include "app/devices.h"
#include "display/ddraw/direct_draw_display.h"

const char* const programName = "demo-ddraw";

namespace {
std::string failure;  // displayFailure points here
}

void CreateDevices() {
    DirectDrawDisplay* made = nullptr;
    try {
        made = new DirectDrawDisplay(640, 480, "pALISTO");
    } catch (const std::bad_alloc&) {
        failure = "out of memory";
    }
    if (made && !made->setupFailure.empty()) {
        failure = made->setupFailure;
        delete made;
        made = nullptr;
    }
    display = made;
    displayFailure = made ? "" : failure.c_str();
    try {
        input = new SystemInput;
    } catch (const std::bad_alloc&) {
        input = nullptr;
    }
}
