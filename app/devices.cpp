/*
 * Holds the program's two device pointers and fills them from a pair of maker functions, counting
 * any setup message as a failed display.
 */
#include "app/devices.h"

#include "base/out_of_memory.h"

SpanDisplay* display = nullptr;
InputDevice* input = nullptr;
const char* displayFailure = "";

namespace {
std::string failure;  // displayFailure points here while there is no display
}

void MakeDevices(DisplayMaker makeDisplay, InputMaker makeInput) {
    const OutOfMemoryTask task("opening the display");
    std::string why;
    SpanDisplay* made = makeDisplay(&why);
    if (!why.empty()) {
        delete made;
        made = nullptr;
    }
    // Copied before c_str is taken, because why is gone once this call returns.
    failure = why;
    display = made;
    displayFailure = made ? "" : failure.c_str();
    input = makeInput();
}
