// What makes demo-ddraw: its entry of the table and its display, the whole
// screen at the table's frame size with 256 colours.

#include "display/ddraw/direct_draw_display.h"
#include "programs/program_devices.h"
#include "programs/this_program.h"

const ProgramDescription& thisProgram = DirectDrawProgram;
const char* const programName = DirectDrawProgram.name;

void CreateDevices() { MakeProgramDevices<DirectDrawDisplay, DirectDrawProgram>(); }
