#include "programs/layer_start.h"

#include <unistd.h>

#include <string>

#include "app/shell.h"
#include "platform/core/lifetime.h"
#include "platform/core/settings.h"
#include "programs/program_start.h"

namespace {

LayerSettings LayerSettingsFor(const ProgramOptions& options) {
    LayerSettings settings;
    settings.scale = options.scale;
    settings.scaleToFit = options.scaleToFit;
    settings.fullScreen = options.window ? FullScreenMode::Window : FullScreenMode::Screen;
    settings.frameFit = options.wholeFactor ? FrameFit::WholeFactor : FrameFit::Aspect;
    settings.verticalSync = options.verticalSync && options.timedFrames == 0 ? VerticalSync::On
                                                                             : VerticalSync::Off;
    return settings;
}

// The program's own file, which the data beside it and an installation's
// set are found from; empty where the system does not say (the browser).
std::string ProgramPath() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

}  // namespace

int RunOverLayer(const ProgramDescription& program, int argc, char** argv) {
    NameProgram(program.name);
    ProgramOptions options;
    const int ended = PrepareWinMain(program, argc, argv, ProgramPath(), &options);
    if (ended >= 0) return ended;
    ApplyLayerSettings(LayerSettingsFor(options));

    char commandLine[] = "";
    // The shell ignores the show command.
    const int status = WinMain(ProgramInstance(), nullptr, commandLine, 0);
    // Named before the layer ends: which of its ways put the frames on screen.
    const std::string presentPath = PresentPathInUse();
    EndProgram();
    if (options.timedFrames > 0) ReportTiming(program, status, presentPath);
    return status;
}
