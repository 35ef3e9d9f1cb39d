// What makes demo-gdi: its entry of the table and its display, a captioned
// window whose client area the display raises from what it asks for to the
// table's frame.

#include "display/gdi/gdi_display.h"
#include "programs/program_devices.h"
#include "programs/this_program.h"

const ProgramDescription& thisProgram = GdiProgram;
const char* const programName = GdiProgram.name;

static_assert(GdiDisplay::AlignToFour(GdiDisplay::RequestedWidth) == GdiProgram.frameWidth &&
                  GdiDisplay::AlignToFour(GdiDisplay::RequestedHeight) == GdiProgram.frameHeight,
              "the display's own request becomes the table's frame");

void CreateDevices() {
    MakeProgramDevices<GdiDisplay, GdiProgram, GdiDisplay::RequestedWidth,
                       GdiDisplay::RequestedHeight>();
}
