#include "programs/program_start.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/frame_driver.h"
#include "app/timed_run.h"
#include "programs/data_search.h"

namespace {

// -1 to go on, else the status after the text it printed.
int ReadCommandLine(const ProgramDescription& program, int argc, const char* const* argv,
                    ProgramOptions* options) {
    std::string error;
    switch (ParseOptions(argc, argv, program, options, &error)) {
    case OptionsAction::Help:
        std::fputs(UsageText(program).c_str(), stdout);
        return 0;
    case OptionsAction::Version:
        std::printf("%s %s\n", program.name, ProgramVersion());
        return 0;
    case OptionsAction::Error:
        std::fprintf(stderr, "%s: %s\n%s", program.name, error.c_str(), UsageText(program).c_str());
        return 2;
    case OptionsAction::Run:
        break;
    }
    return -1;
}

bool RefuseDataDirectory(const ProgramDescription& program, const std::string& directory,
                         const char* reason) {
    std::fprintf(stderr, "%s: cannot read the data directory \"%s\": %s\n", program.name,
                 directory.c_str(), reason);
    return false;
}

// A directory named by --data must be one that can be read: a file, a device
// or a FIFO is refused by its kind (stat never opens it), before opening it
// for listing, the test of a readable directory that every C library offers.
bool CheckGivenDirectory(const ProgramDescription& program, const std::string& directory) {
    struct stat found {};
    if (stat(directory.c_str(), &found) != 0)
        return RefuseDataDirectory(program, directory, std::strerror(errno));
    if (!S_ISDIR(found.st_mode)) return RefuseDataDirectory(program, directory, "not a directory");
    DIR* opened = opendir(directory.c_str());
    if (opened == nullptr) return RefuseDataDirectory(program, directory, std::strerror(errno));
    closedir(opened);
    return true;
}

// The whole path, however long: getcwd refuses a buffer too short (ERANGE),
// so the buffer grows until the path fits. Empty only when the system cannot
// tell the path (the directory was removed, or a parent cannot be read).
std::string CurrentDirectory() {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() >= (size_t{1} << 24)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

// The places of data_search.h for a program at programPath. The installed
// set's directory is found from the program's own folder, so an installation
// moved to another prefix still finds it.
DataPlaces PlacesFor(const std::string& programPath) {
    DataPlaces places;
    places.current = CurrentDirectory();
    const std::string folder = FolderOf(programPath);
    if (folder.empty()) return places;
    places.besideProgram = folder + "data";
#ifdef DEMO_INSTALLED_DATA_FROM_PROGRAM
    places.installed = folder + DEMO_INSTALLED_DATA_FROM_PROGRAM;
#endif
    return places;
}

bool UseDataDirectory(const ProgramDescription& program, const std::string& given,
                      const std::string& programPath) {
    if (!given.empty()) {
        if (!CheckGivenDirectory(program, given)) return false;
        dataDirectory = given;
        return true;
    }
    const DataPlaces places = PlacesFor(programPath);
    const std::string found = FindDataDirectory(places);
    // The current directory stays the empty name, as the load takes it.
    dataDirectory = found == places.current ? std::string() : found;
    return true;
}

}  // namespace

WindowSettings displayScaling;

WindowSettings DisplayScalingFor(const ProgramOptions& options) {
    WindowSettings settings;
    settings.scale = options.scale;
    settings.scaleToFit = options.scaleToFit;
    settings.screenUse = options.window ? ScreenUse::Window : ScreenUse::FullScreen;
    settings.fit = options.wholeFactor ? PictureFit::WholeFactor : PictureFit::Aspect;
    return settings;
}

ShellSettings ShellSettingsFor(const ProgramDescription& program) {
    ShellSettings settings;
    settings.programName = program.name;
    settings.windowClass = program.windowClass;
    return settings;
}

int PrepareWinMain(const ProgramDescription& program, int argc, const char* const* argv,
                   const std::string& programPath, ProgramOptions* options) {
    const int ended = ReadCommandLine(program, argc, argv, options);
    if (ended >= 0) return ended;
    shellSettings = ShellSettingsFor(program);
    shellSettings.saveDirectory = CurrentDirectory();
    if (!UseDataDirectory(program, options->dataDirectory, programPath)) return 1;
    if (options->timedFrames > 0 && !StartTimedRun(options->timedFrames)) {
        std::fprintf(stderr, "%s: out of memory for the times of %lld frames\n", program.name,
                     static_cast<long long>(options->timedFrames));
        return 1;
    }
    return -1;
}

void ReportTiming(const ProgramDescription& program, int status, const std::string& presentPath) {
    const TimedRunFigures figures = FinishTimedRun();
    if (status != 0) return;
    const std::string path = presentPath.empty() ? "" : ", through the " + presentPath + " path";
    std::printf("%s: %s%s\n", program.name, TimedRunLine(figures).c_str(), path.c_str());
}
