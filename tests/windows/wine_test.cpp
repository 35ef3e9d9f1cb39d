// The two programs built for Windows, run under Wine on a virtual X server
// and checked as the end-to-end suite checks ours: the window, the frame
// wherever the scene does not move, the block under the pointer, a tap of an
// arrow key, the ends. Here the Windows calls are the system's (Wine's), not
// our layer's. One Wine prefix, made once in the build tree, serves every
// case; each case has its own X server, and ends every Wine process of the
// prefix before the next one starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/e2e/child_process.h"
#include "tests/e2e/scene_reference.h"
#include "tests/e2e/screen_checks.h"
#include "tests/e2e/suite_files.h"
#include "tests/e2e/x_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char Title[] = "pALISTO";

// Bounds on hangs, not speed goals: the first start in a fresh prefix sets
// up Wine's own processes.
constexpr Milliseconds BootLimit(180000);
constexpr Milliseconds SceneLimit(30000);
constexpr Milliseconds EndLimit(5000);
constexpr Milliseconds SettleLimit(4000);

struct Program {
    const char* name;
    const char* path;
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t frameWidth;
    int32_t frameHeight;
    bool fullScreen;
    // Pointer positions at which, between them, every cell of the block lies
    // clear of what covers it (as in the end-to-end suite).
    std::vector<ViewPosition> blockPointers;
};

const Program Programs[] = {
    {"demo-gdi", DEMO_WINDOWS_GDI, 1024, 768, 480, 272, false, {{245, 170}, {173, 170}}},
    {"demo-ddraw", DEMO_WINDOWS_DDRAW, 640, 480, 640, 480, true, {{400, 250}}},
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

std::string ProgramName(const ::testing::TestParamInfo<Program>& info) {
    return std::string(info.param.name).substr(5);
}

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

SuiteFiles suite;
SceneData scene;

class SuiteEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!MakeSuiteFiles("/tmp/demo-wine-XXXXXX", DEMO_ASSETS_PATH, suite)) return;
        std::string reason;
        if (!LoadSceneData(suite.data, scene, reason)) {
            suite.failure = "the default data set cannot be read: " + reason;
            return;
        }
        // Made once and kept in the build tree: the first boot takes a while.
        if (fs::exists(DEMO_WINE_PREFIX "/system.reg")) return;
        CommandResult boot = RunCommand({"wineboot", "-i"}, WineEnvironment({}), BootLimit);
        EndWine();
        if (!boot.finished || boot.exitCode != 0 || !fs::exists(DEMO_WINE_PREFIX "/system.reg"))
            suite.failure = "wineboot -i could not make the prefix " DEMO_WINE_PREFIX;
    }
    void TearDown() override {
        EndWine();
        RemoveSuiteFiles(suite);
    }
};
::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new SuiteEnvironment);

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        // The C library of Windows ends text lines with CR LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

struct SceneWindow {
    WindowId id = 0;
    WindowGeometry geometry;
};

struct Key {
    const char* name;  // as xdotool names it
    int32_t dx;        // the direction in which the view moves
    int32_t dy;
};
const Key Arrows[] = {{"Left", -1, 0}, {"Right", 1, 0}, {"Up", 0, -1}, {"Down", 0, 1}};

class WineProgramTest : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override {
        if (!suite.failure.empty()) FAIL() << suite.failure;
        const std::string missing = MissingXTool();
        if (!missing.empty()) {
            const char* ci = std::getenv("CI");
            if (ci != nullptr && std::string(ci) == "true")
                FAIL() << missing << " is not installed; under CI the Windows tests must run";
            GTEST_SKIP() << missing << " is not installed (scripts/setup.sh test installs it)";
        }
        caseDirectory = NewCaseDirectory(suite);
        std::string reason;
        ASSERT_TRUE(StartXServer(server, Param().screenWidth, Param().screenHeight,
                                 caseDirectory + "/xvfb", reason))
            << reason;
    }

    void TearDown() override {
        KillGroup(program);
        EndWine();
        StopXServer(server);
        if (HasFailure()) suite.keep = true;
    }

    const Program& Param() const { return GetParam(); }
    SceneLayout Layout() const { return LayoutFor(scene, Param().frameWidth, Param().frameHeight); }
    ViewPosition StartView() const {
        return {(scene.MapPixelWidth() - Param().frameWidth) / 2,
                (scene.MapPixelHeight() - Param().frameHeight) / 2};
    }

    void Launch(const std::string& dataDirectory = suite.data) {
        LaunchOptions options;
        options.arguments = {"wine", Param().path};
        options.environment = WineEnvironment({"DISPLAY=" + server.display});
        options.workingDirectory = dataDirectory;
        options.outputFile = caseDirectory + "/stdout";
        options.errorFile = caseDirectory + "/stderr";
        launched = Clock::now();
        program = StartChild(options);
        ASSERT_GE(program.pid, 0) << "cannot start wine";
    }

    std::string ErrorOutput() const { return ReadFile(caseDirectory + "/stderr"); }

    std::string ProgramEnded() {
        if (!WaitForExit(program, Milliseconds(0))) return "";
        return std::string(Param().name) + " ended (" + DescribeStatus(program) +
               ") with this on standard error: " + ErrorOutput();
    }

    // The program's one window, viewable, with frames running in it.
    bool WaitForScene(SceneWindow& window, std::string& reason) {
        const Clock::time_point deadline = launched + SceneLimit;
        while (Clock::now() < deadline) {
            reason = ProgramEnded();
            if (!reason.empty()) return false;
            std::vector<WindowId> found = FindWindows(server, Title);
            if (found.size() == 1 && QueryGeometry(server, found[0], window.geometry, reason) &&
                window.geometry.viewable) {
                window.id = found[0];
                RgbImage first, second;
                if (ShotOfClient(window, first, reason)) {
                    SleepFor(Milliseconds(80));
                    if (ShotOfClient(window, second, reason) && first.pixels != second.pixels)
                        return true;
                }
            }
            SleepFor(Milliseconds(100));
        }
        reason = "no running scene in a window titled \"" + std::string(Title) + "\" within " +
                 std::to_string(SceneLimit.count()) + " ms (" + reason +
                 "); standard error: " + ErrorOutput();
        return false;
    }

    bool ShotOfClient(const SceneWindow& window, RgbImage& client, std::string& reason) {
        RgbImage screen;
        if (!TakeScreenshot(server, screen, reason)) return false;
        const WindowGeometry& g = window.geometry;
        if (g.x < 0 || g.y < 0 || g.x + g.width > screen.width || g.y + g.height > screen.height) {
            reason = "the client area is not wholly on the screen";
            return false;
        }
        client = Crop(screen, g.x, g.y, g.width, g.height);
        return true;
    }

    // Passes once check finds nothing wrong (it returns the problem, empty
    // for none), retried while the frames with the latest input arrive.
    template <typename Check>
    void ExpectScreen(const SceneWindow& window, const std::string& label, Check check) {
        const Clock::time_point deadline = Clock::now() + SettleLimit;
        std::string problem;
        do {
            RgbImage client;
            std::string reason;
            problem = ShotOfClient(window, client, reason) ? check(client) : reason;
            if (problem.empty()) return;
            SleepFor(Milliseconds(100));
        } while (Clock::now() < deadline);
        ADD_FAILURE() << label << ": " << problem;
    }

    void MovePointer(const SceneWindow& window, int32_t x, int32_t y) {
        ASSERT_TRUE(Xdotool(server, {"mousemove", "--window", std::to_string(window.id),
                                     std::to_string(x), std::to_string(y)}));
    }

    // Where the view is once it has stopped: the same single match on two
    // screenshots in a row, searched along the lines through near.
    bool SettledView(const SceneWindow& window, const PixelMask& mask, ViewPosition near,
                     ViewPosition& view, std::string& reason) {
        const Clock::time_point deadline = Clock::now() + SettleLimit;
        std::vector<ViewPosition> previous;
        while (Clock::now() < deadline) {
            RgbImage client;
            if (!ShotOfClient(window, client, reason)) return false;
            std::vector<ViewPosition> found =
                FindViews(scene, client, mask, 0, scene.MapPixelWidth(), near.y, near.y);
            for (const ViewPosition& p :
                 FindViews(scene, client, mask, near.x, near.x, 0, scene.MapPixelHeight()))
                if (p.y != near.y) found.push_back(p);
            if (found.size() == 1 && previous.size() == 1 && found[0].x == previous[0].x &&
                found[0].y == previous[0].y) {
                view = found[0];
                return true;
            }
            reason = "the view did not settle on the lines through (" + std::to_string(near.x) +
                     ", " + std::to_string(near.y) + "): " + Describe(found);
            previous = found;
            SleepFor(Milliseconds(100));
        }
        return false;
    }

    // The program ends within EndLimit with status 0, nothing on standard
    // error and no window left.
    void ExpectCleanEnd(const char* request) {
        ASSERT_TRUE(WaitForExit(program, EndLimit))
            << Param().name << " still runs after " << request;
        EXPECT_TRUE(ExitedWith(program, 0)) << DescribeStatus(program) << "; " << ErrorOutput();
        EXPECT_EQ(ErrorOutput(), "");
        EXPECT_TRUE(FindWindows(server, Title).empty()) << "the window is still there";
    }

    XServer server;
    Child program;
    std::string caseDirectory;
    Clock::time_point launched;
};

TEST_P(WineProgramTest, WindowShowsTheSceneAndTheBlockFollowsThePointer) {
    Launch();
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    const int32_t width = Param().frameWidth;
    const int32_t height = Param().frameHeight;
    const WindowGeometry& g = window.geometry;
    if (Param().fullScreen) {
        EXPECT_EQ(g.x, 0);
        EXPECT_EQ(g.y, 0);
    }
    ASSERT_EQ(g.width, width) << "client area width";
    ASSERT_EQ(g.height, height) << "client area height";

    // The frame the tool renders for the pointer in the bottom-right corner,
    // where the block is mostly off the frame.
    const int32_t cornerX = width - 1;
    const int32_t cornerY = height - 1;
    const std::string rendered = caseDirectory + "/rendered.bmp";
    CommandResult render = RunCommand(
        {DEMO_ASSETS_PATH, "render", suite.data, rendered, "--size",
         std::to_string(width) + "x" + std::to_string(height), "--frames", "1", "--mouse",
         std::to_string(cornerX) + "," + std::to_string(cornerY)},
        ChildEnvironment({}, {}), Milliseconds(30000));
    ASSERT_TRUE(render.finished && render.exitCode == 0) << "demo-assets render failed";
    IndexedImage frame;
    ASSERT_TRUE(ReadBmp8(rendered, frame, reason)) << reason;
    const RgbImage expected = ToColours(scene, frame);
    const RgbImage map =
        ToColours(scene, MapView(scene, StartView().x, StartView().y, width, height));
    const PixelMask steady = SteadyPixels(scene, Layout(), cornerX, cornerY, CornerPixels::Keep);
    const PixelMask steadyMap = SteadyPixels(scene, Layout(), cornerX, cornerY, CornerPixels::Drop);

    MovePointer(window, cornerX, cornerY);
    ExpectScreen(window, "palette-colours",
                 [&](const RgbImage& shown) { return ForeignColours(scene, shown); });
    ExpectScreen(window, "steady-scene",
                 [&](const RgbImage& shown) { return CompareColours(shown, expected, steady); });
    ExpectScreen(window, "centred-map",
                 [&](const RgbImage& shown) { return CompareColours(shown, map, steadyMap); });

    // Each uncovered cell of the block shows one of the ten frames, all the
    // same frame, wherever the pointer goes.
    const PixelMask open = UncoveredPixels(scene, Layout());
    for (const ViewPosition& pointer : Param().blockPointers) {
        MovePointer(window, pointer.x, pointer.y);
        ExpectScreen(window, "animation-block", [&](const RgbImage& shown) -> std::string {
            std::vector<int32_t> common;
            for (int32_t f = 0; f < FrameCount; ++f) common.push_back(f);
            int32_t judged = 0;
            for (int32_t column = 0; column < BlockColumns; ++column) {
                for (int32_t row = 0; row < BlockRows; ++row) {
                    const Rect cell = CellArea(pointer.x, pointer.y, column, row);
                    if (CountKept(open, cell) < FrameWidth * FrameHeight / 3) continue;
                    ++judged;
                    std::vector<int32_t> frames =
                        FramesInCell(scene, shown, open, cell, StartView());
                    const std::string where = "with the pointer at (" + std::to_string(pointer.x) +
                                              ", " + std::to_string(pointer.y) + "), cell (" +
                                              std::to_string(column) + ", " + std::to_string(row) +
                                              ")";
                    if (frames.empty()) return where + " shows none of the animation frames";
                    std::vector<int32_t> both;
                    for (int32_t f : common)
                        if (std::find(frames.begin(), frames.end(), f) != frames.end())
                            both.push_back(f);
                    if (both.empty()) return where + " shows another frame than the cells before";
                    common = both;
                }
            }
            return judged > 0 ? "" : "no cell of the block is uncovered";
        });
    }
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
    ExpectCleanEnd("ESC");
}

TEST_P(WineProgramTest, CloseRequestEndsTheProgramWithStatusZero) {
    Launch();
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    ASSERT_TRUE(SendCloseRequest(server.display, window.id, reason)) << reason;
    ExpectCleanEnd("the close request");
}

TEST_P(WineProgramTest, MissingMapEndsWithStatusOneAndOneLineNamingIt) {
    const std::string data = caseDirectory + "/data";
    fs::create_directories(data);
    for (const fs::directory_entry& file : fs::directory_iterator(suite.data))
        if (file.path().filename() != "map.bin") fs::copy(file.path(), data);
    Launch(data);
    ASSERT_TRUE(WaitForExit(program, SceneLimit)) << Param().name << " still runs without map.bin";
    EXPECT_TRUE(ExitedWith(program, 1)) << DescribeStatus(program);
    const std::vector<std::string> lines = Lines(ErrorOutput());
    ASSERT_EQ(lines.size(), 1u) << "standard error: " << ErrorOutput();
    EXPECT_EQ(lines[0].rfind(std::string(Param().name) + ": cannot load \"map.bin\"", 0), 0u)
        << lines[0];
    // Wine shows the directory as a path of drive Z:, the root of the file system.
    std::string windowsPath = "Z:" + data;
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    EXPECT_NE(lines[0].find(windowsPath), std::string::npos) << lines[0];
    EXPECT_TRUE(FindWindows(server, Title).empty()) << "a window is left behind";
}

INSTANTIATE_TEST_SUITE_P(Programs, WineProgramTest, ::testing::ValuesIn(Programs), ProgramName);

}  // namespace
