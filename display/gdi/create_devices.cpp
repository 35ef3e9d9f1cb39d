// What makes demo-gdi: its name and its display, a captioned window whose
// client area is 480 × 270 (raised to 480 × 272).

#include "app/devices.h"
#include "display/gdi/gdi_display.h"
#include "base/out_of_memory.h"

const char* const programName = "demo-gdi";

void CreateDevices() { MakeDevices<GdiDisplay, 480, 270>(); }
