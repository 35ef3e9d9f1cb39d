#pragma once
// The program's two devices, made by CreateDevices and owned by the shell.

#include "app/input_device.h"
#include "render/span_display.h"

// Every display of ours is a span display; the frame driver reads its width
// and height.
extern SpanDisplay* display;
extern InputDevice* input;

// Supplied by each program's display library: makes the display and a
// SystemInput, leaving either null when it could not be made.
void CreateDevices();

// Why the display could not be made, for the shell's one line; empty if it was.
extern const char* displayFailure;

// The program's name as its messages start: "demo-gdi", "demo-ddraw".
extern const char* const programName;
