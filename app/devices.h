#pragma once
// The program's two devices, made by CreateDevices and owned by the shell.

#include <cstdint>
#include <string>

#include "app/input_device.h"
#include "render/span_display.h"

// Every display of ours is a span display; the frame driver reads its width
// and height.
extern SpanDisplay* display;
extern InputDevice* input;

// Why the display could not be made, for the shell's one line; empty if it was.
extern const char* displayFailure;

// These two are defined by each program's own source (programs/gdi_program.cpp,
// programs/ddraw_program.cpp), which the program's executable compiles beside
// its entry point.
//
// The program's name as its messages start: "demo-gdi", "demo-ddraw".
extern const char* const programName;
// Makes the program's display and a SystemInput through MakeDevices
// (programs/program_devices.h).
void CreateDevices();

// Constructs a program's display and sets *setupFailure to why it cannot show
// frames, leaving it empty when it can.
using DisplayMaker = SpanDisplay* (*)(std::string* setupFailure);
using InputMaker = InputDevice* (*)();

// What every CreateDevices does with its choice of display: keeps the display
// that makeDisplay constructs when its setup went well, otherwise deletes it,
// leaves display null and points displayFailure at the reason; then input is
// what makeInput constructs. An allocation that fails meanwhile ends the
// program "while opening the display" (base/out_of_memory.h).
void MakeDevices(DisplayMaker makeDisplay, InputMaker makeInput);
