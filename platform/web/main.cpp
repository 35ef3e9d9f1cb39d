// The entry point of both pages: the shell's WinMain between the layer's
// start and end, in the data set's folder: /data, packed with the page, or
// the folder the page wrote a user's files to, its one argument. Returning
// from main ends the runtime, which hands the status to the page
// (Module.onExit).

#include <unistd.h>

#include <cstdio>

#include "app/devices.h"
#include "app/shell.h"
#include "platform/core/lifetime.h"

int main(int argc, char** argv) {
    NameProgram(programName);
    const char* data = argc > 1 ? argv[1] : "/data";
    if (chdir(data) != 0) {
        std::fprintf(stderr, "%s: cannot open the data folder %s\n", programName, data);
        return 1;
    }
    char commandLine[] = "";
    // The shell ignores the show command.
    const int status = WinMain(ProgramInstance(), nullptr, commandLine, 0);
    EndProgram();
    return status;
}
