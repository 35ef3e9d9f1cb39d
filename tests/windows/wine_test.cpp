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
#include "programs/options.h"

namespace {

namespace fs = std::filesystem;

// Bounds on hangs, not speed goals: the first start in a fresh prefix sets
// up Wine's own processes.
constexpr Milliseconds BootLimit(180000);
constexpr WaitLimits Limits{Milliseconds(30000), Milliseconds(5000), Milliseconds(4000)};

const Program Programs[] = {
    {"demo-gdi", DEMO_WINDOWS_GDI, 1024, 768, 480, 272, false, {{245, 170}, {173, 170}}},
    {"demo-ddraw", DEMO_WINDOWS_DDRAW, 640, 480, 640, 480, true, {{400, 250}}},
};

// Wine without the dialogs that offer to fetch its .NET and HTML engines, and
// without its own diagnostics on standard error.
std::vector<std::string> WineEnvironment(const std::vector<std::string>& added) {
    std::vector<std::string> all{"WINEPREFIX=" DEMO_WINE_PREFIX, "WINEDEBUG=-all",
                                 "WINEDLLOVERRIDES=mscoree,mshtml="};
    all.insert(all.end(), added.begin(), added.end());
    return ChildEnvironment({"DISPLAY", "WAYLAND_DISPLAY", "WINEPREFIX", "WINEDEBUG",
                             "WINEDLLOVERRIDES", "WINEARCH"},
                            all);
}

// Ends every process of the prefix (the program, Wine's desktop process tied
// to the case's X server) and waits until they are gone.
void EndWine() {
    RunCommand({"wineserver", "-k"}, WineEnvironment({}), Milliseconds(10000));
    RunCommand({"wineserver", "-w"}, WineEnvironment({}), Milliseconds(10000));
}

SuiteFiles suiteFiles;
SceneData sceneData;

class SuiteEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!MakeSuiteFiles("/tmp/demo-wine-XXXXXX", DEMO_ASSETS_PATH, suiteFiles)) return;
        std::string reason;
        if (!LoadSceneData(suiteFiles.data, sceneData, reason)) {
            suiteFiles.failure = "the default data set cannot be read: " + reason;
            return;
        }
        // Made once and kept in the build tree: the first boot takes a while.
        if (fs::exists(DEMO_WINE_PREFIX "/system.reg")) return;
        CommandResult boot = RunCommand({"wineboot", "-i"}, WineEnvironment({}), BootLimit);
        EndWine();
        if (!boot.finished || boot.exitCode != 0 || !fs::exists(DEMO_WINE_PREFIX "/system.reg"))
            suiteFiles.failure = "wineboot -i could not make the prefix " DEMO_WINE_PREFIX;
    }
    void TearDown() override {
        EndWine();
        RemoveSuiteFiles(suiteFiles);
    }
};
::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new SuiteEnvironment);

// Standard error's lines without the CR that the C library of Windows puts
// before each LF.
std::vector<std::string> WindowsLines(const std::string& text) {
    std::vector<std::string> lines = Lines(text);
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    return lines;
}

// The Windows program, started by wine in the suite's prefix.
class WineProgramTest : public ProgramWindowTest {
protected:
    WineProgramTest() : ProgramWindowTest(suiteFiles, sceneData, Limits, "Windows tests") {}

    void EndProgram() override {
        KillGroup(program);
        EndWine();
    }

    void Launch(const std::string& dataDirectory = "",
                const std::vector<std::string>& arguments = {}) {
        LaunchOptions options;
        options.arguments = {"wine", Param().path};
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        options.environment = WineEnvironment({"DISPLAY=" + server.display});
        // Empty: the suite's data set.
        options.workingDirectory = dataDirectory.empty() ? suite.data : dataDirectory;
        StartProgram(options);
    }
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
