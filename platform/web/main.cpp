// The entry point of both pages: the shell's WinMain between the layer's
// start and end, reading the data set's folder: /data, packed with the page,
// or the folder the page wrote a user's files to, its one argument. exit ends
// the runtime, which hands the status to the page (Module.onExit): a main
// that has slept in ASYNCIFY returns to nobody.

#include <dirent.h>
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "app/devices.h"
#include "app/frame_driver.h"
#include "app/shell.h"
#include "platform/core/lifetime.h"

// The frames composed so far, for the page: read while the program waits, it
// numbers the frame the canvas shows (a double: JavaScript's number).
extern "C" EMSCRIPTEN_KEEPALIVE double demo_frames_composed() {
    return double(demoState.runFrames);
}

int main(int argc, char** argv) {
    NameProgram(programName);
    const char* data = argc > 1 ? argv[1] : "/data";
    DIR* folder = opendir(data);
    if (folder == nullptr) {
        std::fprintf(stderr, "%s: cannot open the data folder %s\n", programName, data);
        std::exit(1);
    }
    closedir(folder);
    dataDirectory = data;
    char commandLine[] = "";
    // The shell ignores the show command.
    const int status = WinMain(ProgramInstance(), nullptr, commandLine, 0);
    EndProgram();
    std::exit(status);
}
