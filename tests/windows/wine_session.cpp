/*
 * Runs Windows programs under Wine for the test suites, with one prefix shared by the cases.
 * WineSuite::SetUp makes the prefix if needed, Launch starts a program in it, and EndProgram and
 * TearDown stop what still runs there. The wine commands here take their environment from
 * WineEnvironment, so they meet in the same prefix and the same wineserver. A failed setup is
 * reported through suite.failure rather than thrown.
 */
#include "tests/windows/wine_session.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tests/support/child_process.h"

namespace {

// A bound on a hang, not a speed goal: the first start in a fresh prefix
// sets up Wine's own processes.
constexpr Milliseconds BootLimit(180000);

}  // namespace

std::vector<std::string> WineEnvironment(const std::vector<std::string>& added) {
    std::vector<std::string> all{"WINEPREFIX=" DEMO_WINE_PREFIX, "WINEDEBUG=-all",
                                 "WINEDLLOVERRIDES=mscoree,mshtml="};
    all.insert(all.end(), added.begin(), added.end());
    return ChildEnvironment({"DISPLAY", "WAYLAND_DISPLAY", "WINEPREFIX", "WINEDEBUG",
                             "WINEDLLOVERRIDES", "WINEARCH", "DEMO_PRESENT_REPORT"},
                            all);
}

// The first call kills the prefix's wineserver and the second waits for it to go, each for at most
// 10 seconds. Their results are ignored, so calling this with nothing running is fine.
void EndWine() {
    RunCommand({"wineserver", "-k"}, WineEnvironment({}), Milliseconds(10000));
    RunCommand({"wineserver", "-w"}, WineEnvironment({}), Milliseconds(10000));
}

void WineSuite::TearDown() {
    // Wine goes first, since its processes may still have the suite's files open or work in their
    // folder.
    EndWine();
    RemoveSuiteFiles(suite);
}

void WineSuite::SetUp() {
    if (!MakeSuiteFiles("/tmp/demo-wine-XXXXXX", DEMO_ASSETS_PATH, suite)) return;
    std::string reason;
    if (!LoadSceneData(suite.data, scene, reason)) {
        suite.failure = "the default data set cannot be read: " + reason;
        return;
    }
    // Made once and kept in the build tree: the first boot takes a while.
    if (std::filesystem::exists(DEMO_WINE_PREFIX "/system.reg")) return;
    CommandResult boot = RunCommand({"wineboot", "-i"}, WineEnvironment({}), BootLimit);
    // Wineserver writes the registry files when it exits, so it must be gone before system.reg is
    // looked for.
    EndWine();
    if (!boot.finished || boot.exitCode != 0 ||
        !std::filesystem::exists(DEMO_WINE_PREFIX "/system.reg"))
        suite.failure = "wineboot -i could not make the prefix " DEMO_WINE_PREFIX;
}

std::vector<std::string> WindowsLines(const std::string& text) {
    std::vector<std::string> lines = Lines(text);
    // Takes at most one CR from each line's end; the empty check is needed because back() on an
    // empty string is undefined.
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    return lines;
}

std::string WindowsPath(const std::string& path) {
    // Expects an absolute path: /tmp/a becomes Z:\tmp\a, while a relative one would lack the slash
    // after the drive.
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

bool WineProgram::DisplayRate(int32_t& rate, std::string& reason) {
    const CommandResult probe = RunCommand({"wine", DEMO_REFRESH_PROBE},
                                           WineEnvironment({"DISPLAY=" + server.display}),
                                           Milliseconds(30000));
    if (!probe.finished || probe.exitCode != 0) {
        reason = "the refresh probe " DEMO_REFRESH_PROBE " failed under Wine";
        return false;
    }
    rate = std::atoi(probe.output.c_str());
    // GetDeviceCaps uses 0 and 1 for the hardware's default rate, and atoi gives 0 for text
    // without a number; these become 60.
    if (rate <= 1) rate = 60;
    return true;
}

void WineProgram::EndProgram() {
    // The process group alone is not enough, as wineserver runs detached from the program that
    // started it.
    KillGroup(program);
    EndWine();
}

void WineProgram::Launch(const std::string& dataDirectory,
                         const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment,
                         const std::string& programPath) {
    LaunchOptions options;
    options.arguments = {"wine", programPath.empty() ? Param().path : programPath};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    std::vector<std::string> added{"DISPLAY=" + server.display};
    added.insert(added.end(), environment.begin(), environment.end());
    options.environment = WineEnvironment(added);
    options.workingDirectory = dataDirectory.empty() ? suite.data : dataDirectory;
    StartProgram(options);
}
