// What makes demo-ddraw: its name and its display, the whole screen at
// 640 × 480 with 256 colours.

#include "app/devices.h"
#include "display/ddraw/direct_draw_display.h"
#include "base/out_of_memory.h"

const char* const programName = "demo-ddraw";

void CreateDevices() { MakeDevices<DirectDrawDisplay, 640, 480>(); }
