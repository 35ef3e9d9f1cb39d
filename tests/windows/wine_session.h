#pragma once
// What every Wine suite shares: one Wine prefix, made once in the build tree
// (DEMO_WINE_PREFIX, defined by the library's target), Wine's environment for
// it, and a program started by wine in it on the case's own X server.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/program_window_checks.h"
#include "tests/e2e/scene_reference.h"
#include "tests/e2e/suite_files.h"

// Wine without the dialogs that offer to fetch its .NET and HTML engines, and
// without its own diagnostics on standard error; added after those.
std::vector<std::string> WineEnvironment(const std::vector<std::string>& added);

// Ends every process of the prefix (the program, Wine's desktop process tied
// to the case's X server) and waits until they are gone.
void EndWine();

// How long a Wine suite waits: bounds on hangs, not speed goals.
constexpr WaitLimits WineLimits{Milliseconds(30000), Milliseconds(5000), Milliseconds(4000)};

// A Wine suite's files, data set and prefix. SetUp makes the suite's files
// and reads its data set, then makes the prefix unless it exists
// (suite.failure says what went wrong); TearDown ends Wine and removes the
// files.
class WineSuite : public ::testing::Environment {
public:
    WineSuite(SuiteFiles& suite, SceneData& scene) : suite(suite), scene(scene) {}
    void SetUp() override;
    void TearDown() override;

private:
    SuiteFiles& suite;
    SceneData& scene;
};

// Standard error's lines without the CR that the C library of Windows puts
// before each LF.
std::vector<std::string> WindowsLines(const std::string& text);

// A path of ours as a Windows program under Wine sees it: on drive Z:, the
// root of the file system, with backslashes.
std::string WindowsPath(const std::string& path);

// The Windows program of the case's parameter, started by wine in the prefix.
class WineProgram : public ProgramWindowTest {
protected:
    WineProgram(SuiteFiles& suite, const SceneData& scene, WaitLimits limits)
        : ProgramWindowTest(suite, scene, limits, "Windows tests") {}

    void EndProgram() override;

    void LaunchIn(const std::string& directory, const std::vector<std::string>& arguments) override {
        Launch(directory, arguments);
    }
    std::string SystemPath(const std::string& path) const override { return WindowsPath(path); }
    std::vector<std::string> StreamLines(const std::string& text) const override {
        return WindowsLines(text);
    }
    // The programs pace to the monitor's refresh rate as GetDeviceCaps
    // tells it under Wine, 60 when it cannot tell; the probe
    // (DEMO_REFRESH_PROBE, which the library's target defines) reads it by
    // the programs' own function on the case's X server.
    bool DisplayRate(int32_t& rate, std::string& reason) override;

    // In dataDirectory (empty: the suite's data set), with arguments and
    // environment added to wine's; the program at its path in the build
    // unless programPath names a copy.
    void Launch(const std::string& dataDirectory = "",
                const std::vector<std::string>& arguments = {},
                const std::vector<std::string>& environment = {},
                const std::string& programPath = "");
};
