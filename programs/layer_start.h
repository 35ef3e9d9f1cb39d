#pragma once
// The whole run of a program over our own layer (SDL, the browser), which the
// entry points of those platforms call: the options, the shell's and the
// layer's settings from them, then the shell's WinMain between the layer's
// start and end. The Windows build has no such layer (programs/windows_main.cpp).

#include "programs/program_table.h"

// The status to end with. F12 saves where the program was started, whatever
// --data names; a timed run is never paced.
int RunOverLayer(const ProgramDescription& program, int argc, char** argv);
