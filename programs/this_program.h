#pragma once
// Which entry of the table the program being linked is. Each program links one
// source that defines it beside its CreateDevices (programs/gdi_program.cpp,
// programs/ddraw_program.cpp); so do the tests and benchmarks that run a
// program's WinMain in their own process.

#include "programs/program_table.h"

extern const ProgramDescription& thisProgram;
