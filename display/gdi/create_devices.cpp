// What makes this library demo-gdi: its name and its devices.

#include <new>
#include <string>

#include "app/devices.h"
#include "display/gdi/gdi_display.h"

const char* const programName = "demo-gdi";

namespace {
std::string failure;  // displayFailure points here
}

void CreateDevices() {
    GdiDisplay* made = nullptr;
    try {
        made = new GdiDisplay(480, 270, "pALISTO");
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
