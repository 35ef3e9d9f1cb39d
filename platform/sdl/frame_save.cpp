// F12 on the desktop: the frame shown saved as an indexed PNG under the next
// free name, in the directory the program started in.

#include <unistd.h>

#include <cstdio>

#include "assets/image_writer.h"
#include "platform/core/lifetime.h"
#include "platform/sdl/sdl_layer.h"

namespace layer {
namespace {

constexpr int MostSavedFrames = 9999;  // pALISTO-0001.png .. pALISTO-9999.png

}  // namespace

void SaveShownFrame() {
    ShownFrame frame;
    if (!CaptureShownFrame(&frame)) {
        std::fprintf(stderr, "%s: no frame is shown yet to save\n", ProgramName());
        return;
    }
    const std::string& directory = state.settings.saveDirectory;
    const std::string prefix = directory.empty() ? std::string() : directory + "/";
    for (int number = 1; number <= MostSavedFrames; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "pALISTO-%04d.png", number);
        const std::string path = prefix + name;
        if (access(path.c_str(), F_OK) == 0) continue;
        std::string reason;
        bool taken = false;
        if (WriteFrameImage(path, frame.pixels.data(), frame.width, frame.height,
                            frame.palette.data(), ExistingFile::Keep, &reason, &taken)) {
            std::printf("%s: saved the frame as %s\n", ProgramName(), path.c_str());
            std::fflush(stdout);
            return;
        }
        // Another program took the name since the look: try the next.
        if (taken) continue;
        std::fprintf(stderr, "%s: %s\n", ProgramName(), reason.c_str());
        return;
    }
    std::fprintf(stderr,
                 "%s: cannot save the frame: pALISTO-0001.png to pALISTO-%04d.png all exist in %s\n",
                 ProgramName(), MostSavedFrames, directory.empty() ? "." : directory.c_str());
}

}  // namespace layer
