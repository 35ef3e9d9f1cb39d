// The layer's own keys: F12 saves the frame shown as an indexed PNG under the
// next free name, P pauses and resumes. Nothing here runs unless one of them
// was pressed, so the per-frame path neither allocates nor touches a file.

#include <unistd.h>

#include <cstdio>

#include "assets/image_writer.h"
#include "platform/sdl/layer.h"
#include "platform/sdl/lifetime.h"

namespace layer {
namespace {

constexpr int MostSavedFrames = 9999;  // pALISTO-0001.png .. pALISTO-9999.png

PlatformWindow* ShownWindow() {
    for (auto it = state.windows.rbegin(); it != state.windows.rend(); ++it) {
        PlatformWindow* window = it->get();
        if (!window->destroyed && window->visible) return window;
    }
    return nullptr;
}

// The full screen's visible page, or the window's picture as its program
// paints it once more (the bitmap it keeps is the frame on the screen).
bool CaptureShownFrame(ShownFrame* frame) {
    PlatformWindow* window = ShownWindow();
    if (window == nullptr) return false;
    if (window->exclusive) return CopyExclusiveFrame(frame);
    state.capture = frame;
    AskForPaint(window);
    Send(window, WM_PAINT, 0, 0);
    state.capture = nullptr;
    return frame->width > 0 && frame->height > 0;
}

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

}  // namespace

void HandleLayerKeys() {
    if (state.pauseAsked) {
        state.pauseAsked = false;
        TogglePause();
    }
    if (state.frameSaveAsked) {
        state.frameSaveAsked = false;
        SaveShownFrame();
    }
}

}  // namespace layer
