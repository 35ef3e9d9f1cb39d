// The two programs as a person uses them: started on a virtual X server,
// driven with the keyboard and the pointer, checked on screenshots, ended
// with ESC or the close box. The cases of the table of behaviours
// (tests/behaviours/behaviours.md, Behaviours.*) run here on X11, beside the
// cases only the X11 build has. Every case starts its own X server and
// leaves no process behind, whatever happens to it.


#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/test_files.h"
#include "tests/e2e/behaviour_cases.h"
#include "tests/e2e/program_window_checks.h"
#include "tests/e2e/scene_reference.h"
#include "tests/e2e/screen_checks.h"
#include "tests/e2e/suite_files.h"
#include "tests/e2e/x_session.h"

namespace {

// Programs built with AddressSanitizer start slowly, more so when the whole
// test suite runs in parallel; these bound hangs, they are not speed goals.
constexpr Milliseconds WindowLimit(10000);
constexpr Milliseconds FailureLimit(20000);
constexpr WaitLimits Limits{Milliseconds(20000), Milliseconds(2000), Milliseconds(3000)};

const std::vector<Program> Programs = {
    {"demo-gdi", DEMO_GDI_PATH, 1024, 768, 480, 272, false, {{245, 170}, {173, 170}}},
    {"demo-ddraw", DEMO_DDRAW_PATH, 640, 480, 640, 480, true, {{400, 250}}},
};

// The default data set, made once for the whole run and read once for the
// checks, and the scratch directories of the cases.
SuiteFiles suiteFiles;
SceneData sceneData;

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(
    new SceneSuiteEnvironment("/tmp/demo-e2e-XXXXXX", suiteFiles, sceneData));

// The processor time the process has used, user and system, in seconds
// (/proc/PID/stat: fields 14 and 15, counted after the command's parenthesis).
bool ProcessorSeconds(pid_t pid, double& seconds, std::string& reason) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        reason = "no /proc entry for process " + std::to_string(pid);
        return false;
    }
    std::istringstream fields(stat.substr(nameEnd + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    // Field 3 (the state) comes first; 14 and 15 are 11 and 12 further on.
    for (int i = 3; i < 14 && fields >> field; ++i) {
    }
    if (!(fields >> user >> system)) {
        reason = "cannot read the times in /proc/" + std::to_string(pid) + "/stat";
        return false;
    }
    seconds = double(user + system) / double(sysconf(_SC_CLK_TCK));
    return true;
}

// Our program, started directly.
class X11Program : public ProgramWindowTest {
protected:
    X11Program() : ProgramWindowTest(suiteFiles, sceneData, Limits, "end-to-end tests") {}

    void Launch(const std::vector<std::string>& extraEnvironment = {},
                const std::string& dataDirectory = "",
                const std::vector<std::string>& programOptions = {}) {
        LaunchOptions options;
        options.arguments = {Param().path};
        options.arguments.insert(options.arguments.end(), programOptions.begin(),
                                 programOptions.end());
        options.environment = ProgramEnvironment(server.display, suite.runtime, extraEnvironment);
        // Empty: the suite's data set.
        options.workingDirectory = dataDirectory.empty() ? suite.data : dataDirectory;
        StartProgram(options);
    }

    void LaunchIn(const std::string& directory, const std::vector<std::string>& arguments) override {
        Launch({}, directory, arguments);
    }

    // The layer paces to the refresh rate SDL gives for the desktop's mode,
    // 60 where it gives none; the probe asks SDL the same on this X server.
    bool DisplayRate(int32_t& rate, std::string& reason) override {
        const CommandResult probe = RunCommand({DEMO_SDL_REFRESH_PROBE},
                                               ProgramEnvironment(server.display, suite.runtime),
                                               Milliseconds(10000));
        if (!probe.finished || probe.exitCode != 0) {
            reason = "the SDL refresh probe failed on " + server.display;
            return false;
        }
        rate = std::atoi(probe.output.c_str());
        if (rate <= 0) rate = 60;
        return true;
    }
};

const bool registered = RegisterBehaviourCases<X11Program>(Platform::X11, Programs);

class ProgramTest : public ForEachProgram<X11Program> {};

TEST_P(ProgramTest, WindowAppearsWithTheProgramsTitleAndSize) {
    Launch();
    Clock::time_point deadline = launched + WindowLimit;
    std::vector<WindowId> found;
    while (found.empty() && Clock::now() < deadline && ProgramEnded().empty()) {
        found = FindWindows(server, WindowTitle);
        if (found.empty()) SleepFor(Milliseconds(50));
    }
    ASSERT_FALSE(found.empty()) << "no window titled \"" << WindowTitle << "\" within "
                                << WindowLimit.count() << " ms. " << ProgramEnded();
    auto appeared = std::chrono::duration_cast<Milliseconds>(Clock::now() - launched);
    RecordProperty("window_ms", std::to_string(appeared.count()));

    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    const WindowGeometry& g = window.geometry;
    if (Param().fullScreen) {
        EXPECT_EQ(g.x, 0);
        EXPECT_EQ(g.y, 0);
        EXPECT_EQ(g.width, Param().screenWidth) << "the window does not cover the screen";
        EXPECT_EQ(g.height, Param().screenHeight) << "the window does not cover the screen";
    } else {
        EXPECT_EQ(g.width, Param().frameWidth) << "client area width";
        EXPECT_EQ(g.height, Param().frameHeight) << "client area height";
        // A captioned window of ours cannot be resized: its size hints pin it.
        EXPECT_EQ(g.minimumWidth, Param().frameWidth);
        EXPECT_EQ(g.minimumHeight, Param().frameHeight);
        EXPECT_EQ(g.maximumWidth, Param().frameWidth);
        EXPECT_EQ(g.maximumHeight, Param().frameHeight);
    }
}

TEST_P(ProgramTest, HeldArrowKeysStopTheViewOneTileInsideTheMap) {
    // Frames as fast as they come, so that the view crosses the map quickly.
    Launch({"SDL_RENDER_VSYNC=0"});
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    const int32_t mouseX = Param().frameWidth - 1;
    const int32_t mouseY = Param().frameHeight - 1;
    MovePointer(window, mouseX, mouseY);
    const PixelMask mask = SteadyPixels(scene, Layout(), mouseX, mouseY, CornerPixels::Drop);

    // Two keys at a time, towards one corner of the map and then the other.
    struct Corner {
        const char* horizontal;
        const char* vertical;
        ViewPosition view;
    };
    const Corner corners[] = {
        {"Left", "Up", {scene.TileWidth(), scene.TileHeight()}},
        {"Right",
         "Down",
         {scene.MapPixelWidth() - scene.TileWidth() - Param().frameWidth,
          scene.MapPixelHeight() - scene.TileHeight() - Param().frameHeight}}};
    ViewPosition from = StartView();
    for (const Corner& corner : corners) {
        SCOPED_TRACE(std::string(corner.horizontal) + " and " + corner.vertical);
        const ViewPosition expected = corner.view;
        // Even at 60 frames a second the view gets there within this.
        int32_t steps =
            std::max(std::abs(expected.x - from.x), std::abs(expected.y - from.y)) / 3 + 1;
        Clock::time_point deadline = Clock::now() + Milliseconds(steps * 1000 / 60 * 3 / 2 + 2000);
        const RgbImage map = ToColours(scene, MapView(scene, expected.x, expected.y,
                                                        Param().frameWidth, Param().frameHeight));
        ASSERT_TRUE(Xdotool(server, {"keydown", corner.horizontal, corner.vertical}));
        RgbImage client;
        std::string problem = "not checked";
        while (!problem.empty() && Clock::now() < deadline) {
            SleepFor(Milliseconds(50));
            ASSERT_TRUE(ShotOfClient(window, client, reason)) << reason;
            problem = CompareColours(client, map, mask);
        }
        // Held on, the keys leave the view where it is.
        SleepFor(Milliseconds(300));
        RgbImage later;
        ASSERT_TRUE(ShotOfClient(window, later, reason)) << reason;
        ASSERT_TRUE(Xdotool(server, {"keyup", corner.horizontal, corner.vertical}));
        if (!problem.empty()) {
            std::vector<ViewPosition> found = FindViews(
                scene, client, mask, 0, scene.MapPixelWidth(), 0, scene.MapPixelHeight());
            FAIL() << "the view ended up at " << Describe(found) << ", not at (" << expected.x
                   << ", " << expected.y << ")";
        }
        EXPECT_EQ(CompareColours(later, map, mask), "") << "the view went past the margin";
        from = expected;
    }
}

TEST_P(ProgramTest, FramesStopWithoutTheFocusAndResumeWithIt) {
    Launch();
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;

    WindowId root = RootWindowOf(server);
    ASSERT_NE(root, 0u);
    ASSERT_TRUE(Xdotool(server, {"windowfocus", std::to_string(root)}));
    SleepFor(Milliseconds(300));
    RgbImage first, second;
    ASSERT_TRUE(ShotOfClient(window, first, reason)) << reason;
    // Without the focus the program sleeps: over a second it uses a sliver of
    // the processor (a loop that turns without waiting uses all of it).
    double before = 0;
    ASSERT_TRUE(ProcessorSeconds(program.pid, before, reason)) << reason;
    SleepFor(Milliseconds(1000));
    double after = 0;
    ASSERT_TRUE(ProcessorSeconds(program.pid, after, reason)) << reason;
    RecordProperty("inactive_cpu_ms", std::to_string(static_cast<int>((after - before) * 1000)));
    EXPECT_LT(after - before, 0.1) << "the program keeps the processor busy without the focus";
    ASSERT_TRUE(ShotOfClient(window, second, reason)) << reason;
    EXPECT_TRUE(first.pixels == second.pixels) << "frames go on without the focus";

    ASSERT_TRUE(Xdotool(server, {"windowfocus", std::to_string(window.id)}));
    Clock::time_point deadline = Clock::now() + limits.settle;
    bool moving = false;
    while (!moving && Clock::now() < deadline) {
        SleepFor(Milliseconds(100));
        ASSERT_TRUE(ShotOfClient(window, second, reason)) << reason;
        moving = first.pixels != second.pixels;
    }
    EXPECT_TRUE(moving) << "frames do not resume when the focus comes back";
}

TEST_P(ProgramTest, SavedPaletteIsShownWhileRunning) {
    const std::string data = CopyOfData();
    Launch({}, data);
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    // Without a window manager the keyboard follows the pointer.
    MovePointer(window, Param().frameWidth / 2, Param().frameHeight / 2);
    ExpectSavedPaletteShown(window, data);
}

TEST_P(ProgramTest, CloseRequestEndsTheProgram) {
    Launch();
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    ASSERT_TRUE(SendCloseRequest(server.display, window.id, reason)) << reason;
    ExpectCleanEndAfter(Clock::now(), "the close request");
}

// The X server dies under the running program: one line of ours, not Xlib's.
TEST_P(ProgramTest, LostDisplayEndsWithOneLineNamingIt) {
    Launch();
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    KillGroup(server.process);
    ASSERT_TRUE(WaitForExit(program, FailureLimit))
        << Param().name << " still runs after its X server died";
    EXPECT_TRUE(ExitedWith(program, 1)) << DescribeStatus(program);
    std::vector<std::string> lines = Lines(ErrorOutput());
    ASSERT_EQ(lines.size(), 1u) << "standard error: " << ErrorOutput();
    EXPECT_EQ(lines[0], std::string(Param().name) + ": lost the connection to the display \"" +
                            server.display + "\"");
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramTest, ::testing::ValuesIn(Programs), ProgramName);

class ProgramWithoutXTest : public ::testing::TestWithParam<Program> {
protected:
    void TearDown() override { KillGroup(program); }
    Child program;
};

TEST_P(ProgramWithoutXTest, ProgramEndsWhenTheDisplayCannotBeOpened) {
    ASSERT_TRUE(suiteFiles.failure.empty()) << suiteFiles.failure;
    // A display number with no server behind it.
    int number = 99;
    for (;; ++number) {
        struct stat info;
        std::string n = std::to_string(number);
        if (stat(("/tmp/.X11-unix/X" + n).c_str(), &info) != 0 &&
            stat(("/tmp/.X" + n + "-lock").c_str(), &info) != 0)
            break;
    }
    std::string directory = NewCaseDirectory(suiteFiles);
    LaunchOptions options;
    options.arguments = {GetParam().path};
    options.environment = ProgramEnvironment(":" + std::to_string(number), suiteFiles.runtime);
    options.workingDirectory = suiteFiles.data;
    options.errorFile = directory + "/stderr";
    program = StartChild(options);
    ASSERT_GE(program.pid, 0);
    ASSERT_TRUE(WaitForExit(program, FailureLimit)) << GetParam().name << " still runs";
    EXPECT_TRUE(ExitedWith(program, 1)) << DescribeStatus(program);
    std::vector<std::string> lines = Lines(ReadFile(directory + "/stderr"));
    ASSERT_EQ(lines.size(), 1u) << "standard error: " << ReadFile(directory + "/stderr");
    EXPECT_EQ(lines[0].rfind(std::string(GetParam().name) + ": cannot open the display", 0), 0u)
        << lines[0];
    if (HasFailure()) suiteFiles.keep = true;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramWithoutXTest, ::testing::ValuesIn(Programs), ProgramName);

}  // namespace
