// The entry point of both programs on Windows. mingw-w64's start-up code calls
// main with the command line split into argv when the program defines it, in
// the windowed subsystem too; the shell's WinMain then runs as the system
// would have called it. The lines go where windows_console.h says.
//
// Frames are paced by the shell's loop (windows_refresh.h): neither GDI's
// copy nor a flip under Wine waits for the refresh. --no-vsync and a timed
// run leave them unpaced. The displays scale their windows themselves
// (--scale, --window, --integer: display/window_settings.h).

#include "app/shell.h"
#include "platform/win32.h"
#include "programs/program_start.h"
#include "programs/this_program.h"
#include "programs/windows_console.h"
#include "programs/windows_refresh.h"

namespace {

std::string ProgramPath() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    ConnectStandardStreams(thisProgram.name);
    ProgramOptions options;
    const int ended = PrepareWinMain(thisProgram, argc, argv, ProgramPath(), &options);
    if (ended >= 0) return ended;
    displayScaling = DisplayScalingFor(options);
    const bool paced = options.verticalSync && options.timedFrames == 0;
    FramePacer pacer(SystemPacerClock(), MonitorRefreshRate());
    if (paced) shellSettings.pacer = &pacer;
    const int status =
        WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
    shellSettings.pacer = nullptr;
    if (options.timedFrames > 0) ReportTiming(thisProgram, status, "");
    return status;
}
