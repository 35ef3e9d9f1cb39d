// The two programs built for Windows, run under Wine on a virtual X server
// and checked as the end-to-end suite checks ours: the table of behaviours
// (tests/behaviours/behaviours.md, Behaviours.*) with its Wine column, and
// the cases of the Windows builds alone: the data beside the program, the
// message box, the close request, the saved palette. Here the Windows calls
// are the system's (Wine's), not our layer's. One Wine prefix, made once in the build tree, serves every
// case; each case has its own X server, and ends every Wine process of the
// prefix before the next one starts.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/e2e/behaviour_cases.h"
#include "tests/e2e/program_window_checks.h"
#include "tests/e2e/scene_reference.h"
#include "tests/e2e/suite_files.h"
#include "tests/e2e/x_session.h"
#include "tests/windows/wine_session.h"

namespace {

namespace fs = std::filesystem;

const std::vector<Program> Programs = {
    {"demo-gdi", DEMO_WINDOWS_GDI, 1024, 768, 480, 272, false, {{245, 170}, {173, 170}}},
    {"demo-ddraw", DEMO_WINDOWS_DDRAW, 640, 480, 640, 480, true, {{400, 250}}},
};

SuiteFiles suiteFiles;
SceneData sceneData;

::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new WineSuite(suiteFiles, sceneData));

class WineSuiteProgram : public WineProgram {
protected:
    WineSuiteProgram() : WineProgram(suiteFiles, sceneData, WineLimits) {}
};

const bool registered = RegisterBehaviourCases<WineSuiteProgram>(Platform::Wine, Programs);

class WineProgramTest : public ForEachProgram<WineSuiteProgram> {};

// The system's change notifications, as Wine implements them.
TEST_P(WineProgramTest, SavedPaletteIsShownWhileRunning) {
    const std::string data = CopyOfData();
    Launch(data);
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    MovePointer(window, Param().frameWidth / 2, Param().frameHeight / 2);
    ExpectSavedPaletteShown(window, data);
}

TEST_P(WineProgramTest, CloseRequestEndsTheProgramWithStatusZero) {
    Launch();
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    ASSERT_TRUE(SendCloseRequest(server.display, window.id, reason)) << reason;
    ExpectCleanEndAfter(Clock::now(), "the close request");
}

// A double-click starts the program in its own folder, a shell anywhere:
// started in a folder without data, the program reads data\ beside it.
TEST_P(WineProgramTest, StartedElsewhereTheProgramReadsTheDataBesideIt) {
    const std::string folder = caseDirectory + "/installed";
    const std::string elsewhere = caseDirectory + "/elsewhere";
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    const std::string copy = folder + "/" + fs::path(Param().path).filename().string();
    fs::copy_file(Param().path, copy);
    fs::copy(suite.data, folder + "/data");
    Launch(elsewhere, {}, {}, copy);
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    ExpectSteadySceneAndBlock(window);
}

// --data naming a file is refused by its kind, in one line, before any window.
TEST_P(WineProgramTest, DataNamingAFileIsNotADirectory) {
    const std::string file = suite.data + "/map.bin";
    Launch("", {"--data", file});
    ASSERT_TRUE(WaitForExit(program, limits.scene)) << Param().name << " still runs";
    EXPECT_TRUE(ExitedWith(program, 1)) << DescribeStatus(program);
    const std::vector<std::string> lines = WindowsLines(ErrorOutput());
    ASSERT_EQ(lines.size(), 1u) << "standard error: " << ErrorOutput();
    EXPECT_EQ(lines[0], std::string(Param().name) + ": cannot read the data directory \"" + file +
                            "\": not a directory");
    EXPECT_TRUE(FindWindows(server, WindowTitle).empty()) << "a window is left behind";
}

// Started as from Explorer (no console, no standard handles: the starter
// probe), the program shows its error in a message box titled with its name
// and ends with status 1 once the box is closed.
TEST_P(WineProgramTest, WithoutAConsoleAnErrorIsShownInAMessageBox) {
    Launch("", {WindowsPath(Param().path) + " --data " + WindowsPath(caseDirectory + "/none")},
           {}, DEMO_DETACHED_START);
    std::vector<WindowId> boxes;
    const Clock::time_point start = Clock::now();
    while (boxes.empty() && Clock::now() - start < limits.scene && ProgramEnded().empty()) {
        SleepFor(Milliseconds(100));
        boxes = FindWindows(server, Param().name);
    }
    ASSERT_EQ(boxes.size(), 1u) << "no message box; the program " << ProgramEnded();
    EXPECT_TRUE(ProgramEnded().empty()) << "the program ended before its box was closed";
    EXPECT_TRUE(FindWindows(server, WindowTitle).empty()) << "the scene's window opened";
    std::string reason;
    ASSERT_TRUE(SendCloseRequest(server.display, boxes[0], reason)) << reason;
    ASSERT_TRUE(WaitForExit(program, limits.scene)) << "the box was closed, the program runs on";
    EXPECT_TRUE(ExitedWith(program, 1)) << DescribeStatus(program);
    EXPECT_EQ(ErrorOutput(), "") << "the line went to the box, not to a stream";
}

INSTANTIATE_TEST_SUITE_P(Programs, WineProgramTest, ::testing::ValuesIn(Programs), ProgramName);

}  // namespace
