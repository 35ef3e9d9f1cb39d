// The entry point of both programs on Windows. mingw-w64's start-up code calls
// main with the command line split into argv when the program defines it, in
// the windowed subsystem too; the shell's WinMain then runs as the system
// would have called it. Whatever the programs print goes to the standard
// streams they were given.
//
// The Windows build has no layer of ours to take --scale, --window and
// --no-vsync: they are read like everywhere else and change nothing here.

#include "app/shell.h"
#include "platform/win32.h"
#include "programs/program_start.h"
#include "programs/this_program.h"

namespace {

std::string ProgramPath() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    ProgramOptions options;
    const int ended = PrepareWinMain(thisProgram, argc, argv, ProgramPath(), &options);
    if (ended >= 0) return ended;
    const int status =
        WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
    if (options.timedFrames > 0) ReportTiming(thisProgram, status, "");
    return status;
}
