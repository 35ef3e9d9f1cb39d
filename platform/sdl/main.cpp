// The entry point of both programs: the shell's WinMain between the layer's
// start and end.

#include "app/devices.h"
#include "app/shell.h"
#include "platform/core/lifetime.h"

int main() {
    NameProgram(programName);
    char commandLine[] = "";
    // The shell ignores the show command.
    const int status = WinMain(ProgramInstance(), nullptr, commandLine, 0);
    EndProgram();
    return status;
}
