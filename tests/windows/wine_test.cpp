// The two programs built for Windows, run under Wine on a virtual X server
// and checked as the end-to-end suite checks ours: the window, the frame
// wherever the scene does not move, the block under the pointer, a tap of an
// arrow key, the ends. Here the Windows calls are the system's (Wine's), not
// our layer's. One Wine prefix, made once in the build tree, serves every
// case; each case has its own X server, and ends every Wine process of the
// prefix before the next one starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/e2e/program_window_checks.h"
#include "tests/e2e/scene_reference.h"
#include "tests/e2e/suite_files.h"
#include "tests/e2e/x_session.h"
#include "tests/windows/wine_session.h"
#include "programs/options.h"

namespace {

namespace fs = std::filesystem;

const Program Programs[] = {
    {"demo-gdi", DEMO_WINDOWS_GDI, 1024, 768, 480, 272, false, {{245, 170}, {173, 170}}},
    {"demo-ddraw", DEMO_WINDOWS_DDRAW, 640, 480, 640, 480, true, {{400, 250}}},
};

SuiteFiles suiteFiles;
SceneData sceneData;

::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new WineSuite(suiteFiles, sceneData));

class WineProgramTest : public WineProgram {
protected:
    WineProgramTest() : WineProgram(suiteFiles, sceneData, WineLimits) {}
};

TEST_P(WineProgramTest, WindowShowsTheSceneAndTheBlockFollowsThePointer) {
    Launch();
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    if (Param().fullScreen) {
        EXPECT_EQ(window.geometry.x, 0);
        EXPECT_EQ(window.geometry.y, 0);
    }
    ExpectSteadySceneAndBlock(window);
}

TEST_P(WineProgramTest, ArrowTapScrollsExactlyOneStepOfThreePixels) {
    Launch();
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    const int32_t mouseX = Param().frameWidth - 1;
    const int32_t mouseY = Param().frameHeight - 1;
    MovePointer(window, mouseX, mouseY);
    const PixelMask mask = SteadyPixels(scene, Layout(), mouseX, mouseY, CornerPixels::Drop);

    ViewPosition view;
    ASSERT_TRUE(SettledView(window, mask, StartView(), view, reason)) << reason;
    ASSERT_EQ(view.x, StartView().x) << "the first view is not centred on the map";
    ASSERT_EQ(view.y, StartView().y) << "the first view is not centred on the map";
    for (const Key& key : Arrows) {
        SCOPED_TRACE(key.name);
        const ViewPosition before = view;
        // A tap as a user makes it (xdotool's own, held for 12 ms): the
        // frames come at the refresh rate, so at most one frame sees the key
        // down, and otherwise the next one sees that it was pressed.
        ASSERT_TRUE(Xdotool(server, {"key", key.name}));
        ASSERT_TRUE(SettledView(window, mask, before, view, reason)) << reason;
        EXPECT_EQ(view.x - before.x, 3 * key.dx) << "one tap, one step of 3 pixels";
        EXPECT_EQ(view.y - before.y, 3 * key.dy) << "one tap, one step of 3 pixels";
    }
}

TEST_P(WineProgramTest, EscapeEndsTheProgramWithStatusZero) {
    Launch();
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    // Without a window manager the keyboard follows the pointer.
    MovePointer(window, Param().frameWidth / 2, Param().frameHeight / 2);
    ASSERT_TRUE(Xdotool(server, {"key", "Escape"}));
    ExpectCleanEndAfter(Clock::now(), "ESC");
}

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

TEST_P(WineProgramTest, PauseHoldsThePictureAndEscapeStillEnds) {
    Launch();
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    ExpectPauseResumeAndEscapeWhilePaused(window);
}

TEST_P(WineProgramTest, CloseRequestEndsTheProgramWithStatusZero) {
    Launch();
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    ASSERT_TRUE(SendCloseRequest(server.display, window.id, reason)) << reason;
    ExpectCleanEndAfter(Clock::now(), "the close request");
}

TEST_P(WineProgramTest, MissingMapEndsWithStatusOneAndOneLineNamingIt) {
    const std::string data = DataWithoutMap();
    Launch(data);
    ASSERT_TRUE(WaitForExit(program, limits.scene)) << Param().name << " still runs without map.bin";
    EXPECT_TRUE(ExitedWith(program, 1)) << DescribeStatus(program);
    const std::vector<std::string> lines = WindowsLines(ErrorOutput());
    ASSERT_EQ(lines.size(), 1u) << "standard error: " << ErrorOutput();
    EXPECT_EQ(lines[0].rfind(std::string(Param().name) + ": cannot load \"map.bin\"", 0), 0u)
        << lines[0];
    // Wine shows the directory as a path of drive Z:, the root of the file system.
    std::string windowsPath = "Z:" + data;
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    EXPECT_NE(lines[0].find(windowsPath), std::string::npos) << lines[0];
    EXPECT_TRUE(FindWindows(server, WindowTitle).empty()) << "a window is left behind";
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
    const auto windowsPath = [](std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return "Z:" + path;
    };
    Launch("", {windowsPath(Param().path) + " --data " + windowsPath(caseDirectory + "/none")},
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

// The options reach the Windows program through WinMain's command line: --help
// prints the same usage as on Linux and ends at once, before any window.
TEST_P(WineProgramTest, HelpPrintsTheUsageAndEndsWithoutAWindow) {
    Launch("", {"--help"});
    ASSERT_TRUE(WaitForExit(program, limits.scene)) << Param().name << " --help still runs";
    EXPECT_TRUE(ExitedWith(program, 0)) << DescribeStatus(program);
    std::string shown;
    for (const std::string& line : WindowsLines(ReadFile(caseDirectory + "/stdout")))
        shown += line + "\n";
    const ProgramDescription& description =
        std::string(Param().name) == GdiProgram.name ? GdiProgram : DirectDrawProgram;
    EXPECT_EQ(shown, UsageText(description));
    EXPECT_EQ(ErrorOutput(), "");
    EXPECT_TRUE(FindWindows(server, WindowTitle).empty()) << "a window is left behind";
}

INSTANTIATE_TEST_SUITE_P(Programs, WineProgramTest, ::testing::ValuesIn(Programs), ProgramName);

}  // namespace
