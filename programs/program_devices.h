#pragma once
// A program's whole CreateDevices: its display, asked for width × height (the
// table's frame unless the display raises what it is asked for), with the
// table's title, the class the shell registered and the entry point's
// scaling (displayScaling); and the system's input.
// Through MakeDevices (app/devices.h), which keeps the display only when its
// setup went well.

#include <cstdint>
#include <string>

#include "app/devices.h"
#include "app/input_device.h"
#include "app/shell.h"
#include "display/window_settings.h"
#include "programs/program_start.h"
#include "programs/program_table.h"

template <class ProgramDisplay, const ProgramDescription& Program,
          int32_t Width = Program.frameWidth, int32_t Height = Program.frameHeight>
void MakeProgramDevices() {
    MakeDevices(
        [](std::string* setupFailure) -> SpanDisplay* {
            WindowSettings window = displayScaling;
            window.title = Program.title;
            window.windowClass = shellSettings.windowClass;
            window.instance = appInstance;
            ProgramDisplay* made = new ProgramDisplay(Width, Height, window);
            *setupFailure = made->setupFailure;
            return made;
        },
        []() -> InputDevice* { return new SystemInput; });
}
