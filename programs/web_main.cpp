// The entry point of both pages. The page turns its address into the command
// line (`?scale=2&no-vsync` is `--scale 2 --no-vsync`) and adds `--data DIR`
// (platform/web/shell.html): /data, packed with the page, or the folder it
// filled with a user's files. F12 saves into /saved, where the page picks up
// each new file and downloads it.
//
// exit ends the runtime, which hands the status to the page (Module.onExit):
// a main that has slept in ASYNCIFY returns to nobody. Its ExitStatus is
// thrown through the JavaScript that resumed the program last; resumed by a
// timer (emscripten_sleep), that is the runtime's own callback, which takes it
// as the end it is, where a promise's callback would let it reach the console.

#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "app/frame_driver.h"
#include "app/shell_keys.h"
#include "programs/layer_start.h"
#include "programs/this_program.h"

// The frames composed so far, for the page: read while the program waits, it
// numbers the frame the canvas shows (a double: JavaScript's number).
extern "C" EMSCRIPTEN_KEEPALIVE double demo_frames_composed() {
    return double(demoState.runFrames);
}

// Why no frame runs, for the page's status: 0 frames run, 1 paused (P),
// 2 inactive (the page is hidden).
extern "C" EMSCRIPTEN_KEEPALIVE int demo_scene_state() {
    if (scenePaused) return 1;
    return active ? 0 : 2;
}

int main(int argc, char** argv) {
    // The directory the program starts in is where F12 saves.
    mkdir("/saved", 0755);
    if (chdir("/saved") != 0) return 1;
    const int status = RunOverLayer(thisProgram, argc, argv);
    emscripten_sleep(0);
    std::exit(status);
}
