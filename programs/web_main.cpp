// The entry point of both pages. The page passes the data set's folder as
// `--data DIR` (platform/web/shell.html): /data, packed with the page, or the
// folder it wrote a user's files to. exit ends the runtime, which hands the
// status to the page (Module.onExit): a main that has slept in ASYNCIFY
// returns to nobody.

#include <emscripten.h>

#include <cstdlib>

#include "app/frame_driver.h"
#include "programs/layer_start.h"
#include "programs/this_program.h"

// The frames composed so far, for the page: read while the program waits, it
// numbers the frame the canvas shows (a double: JavaScript's number).
extern "C" EMSCRIPTEN_KEEPALIVE double demo_frames_composed() {
    return double(demoState.runFrames);
}

int main(int argc, char** argv) { std::exit(RunOverLayer(thisProgram, argc, argv)); }
