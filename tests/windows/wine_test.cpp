// The two programs built for Windows, run under Wine on a virtual X server
// and checked as the end-to-end suite checks ours: the window, the frame
// wherever the scene does not move, the block under the pointer, a tap of an
// arrow key, the ends. Here the Windows calls are the system's (Wine's), not
// our layer's. One Wine prefix, made once in the build tree, serves every
// case; each case has its own X server, and ends every Wine process of the
// prefix before the next one starts.

#include <gtest/gtest.h>

#include <algorithm>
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
        // Pressed and released at once: under Wine frames are not paced to
        // the refresh, and a key held for even a few milliseconds spans
        // frames. A tap between two frames is seen by the next one alone.
        ASSERT_TRUE(Xdotool(server, {"keydown", "--delay", "0", key.name, "keyup", "--delay", "0",
                                     key.name}));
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
