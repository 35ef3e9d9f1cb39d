// The entry point of both programs: the options, then the shell's WinMain
// between the layer's start and end.
//
// --data names the directory the load step reads the six files from; F12
// still saves where the program was started.

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/devices.h"
#include "app/frame_driver.h"
#include "app/shell.h"
#include "app/timed_run.h"
#include "platform/core/lifetime.h"
#include "platform/core/settings.h"
#include "platform/sdl/options.h"

namespace {

std::string CurrentDirectory() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// True with the directory the load step reads set; false after its one line.
bool UseDataDirectory(const std::string& directory) {
    if (directory.empty()) return true;
    struct stat status;
    int error = 0;
    if (access(directory.c_str(), R_OK | X_OK) != 0 || stat(directory.c_str(), &status) != 0) {
        error = errno;
    } else if (!S_ISDIR(status.st_mode)) {
        error = ENOTDIR;
    }
    if (error != 0) {
        std::fprintf(stderr, "%s: cannot read the data directory \"%s\": %s\n", programName,
                     directory.c_str(), std::strerror(error));
        return false;
    }
    dataDirectory = directory;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    NameProgram(programName);
    const ProgramKind kind =
        std::strcmp(programName, "demo-ddraw") == 0 ? ProgramKind::FullScreen : ProgramKind::Windowed;
    ProgramOptions options;
    std::string error;
    switch (ParseOptions(argc, argv, kind, &options, &error)) {
        case OptionsAction::Help:
            std::fputs(UsageText(programName, kind).c_str(), stdout);
            return 0;
        case OptionsAction::Version:
            std::printf("%s %s\n", programName, ProgramVersion());
            return 0;
        case OptionsAction::Error:
            std::fprintf(stderr, "%s: %s\n%s", programName, error.c_str(),
                         UsageText(programName, kind).c_str());
            return 2;
        case OptionsAction::Run:
            break;
    }

    LayerSettings settings;
    settings.saveDirectory = CurrentDirectory();
    settings.scale = options.scale;
    settings.scaleToFit = options.scaleToFit;
    settings.fullScreen = options.window ? FullScreenMode::Window : FullScreenMode::Screen;
    settings.verticalSync = options.verticalSync && options.timedFrames == 0 ? VerticalSync::On
                                                                             : VerticalSync::Off;
    if (!UseDataDirectory(options.dataDirectory)) return 1;
    ApplyLayerSettings(settings);

    if (options.timedFrames > 0 && !StartTimedRun(options.timedFrames)) {
        std::fprintf(stderr, "%s: out of memory for the times of %lld frames\n", programName,
                     static_cast<long long>(options.timedFrames));
        return 1;
    }

    char commandLine[] = "";
    // The shell ignores the show command.
    const int status = WinMain(ProgramInstance(), nullptr, commandLine, 0);
    // Named before the layer ends: which of its two ways put the frames on screen.
    const std::string presentPath = PresentPathInUse();
    EndProgram();
    if (options.timedFrames > 0) {
        const TimedRunFigures figures = FinishTimedRun();
        if (status == 0) {
            std::printf("%s: %s, through the %s path\n", programName,
                        TimedRunLine(figures).c_str(), presentPath.c_str());
        }
    }
    return status;
}
