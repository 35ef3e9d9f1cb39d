#include "app/devices.h"

#include <new>

SpanDisplay* display = nullptr;
InputDevice* input = nullptr;
const char* displayFailure = "";

namespace {
std::string failure;  // displayFailure points here while there is no display
}

void MakeDevices(DisplayMaker makeDisplay, InputMaker makeInput) {
    SpanDisplay* made = nullptr;
    std::string why;
    try {
        made = makeDisplay(&why);
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    }
    if (made && !why.empty()) {
        delete made;
        made = nullptr;
    }
    failure = why;
    display = made;
    displayFailure = made ? "" : failure.c_str();
    try {
        input = makeInput();
    } catch (const std::bad_alloc&) {
        input = nullptr;
    }
}
