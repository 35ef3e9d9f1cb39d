// The two programs as a person uses them: started on a virtual X server,
// driven with the keyboard and the pointer, checked on screenshots, ended
// with ESC or the close box. Every case starts its own X server and leaves
// no process behind, whatever happens to it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Programs built with AddressSanitizer start slowly, more so when the whole
// test suite runs in parallel; these bound hangs, they are not speed goals.
constexpr Milliseconds WindowLimit(10000);
constexpr Milliseconds SceneLimit(20000);
constexpr Milliseconds EndLimit(2000);
constexpr Milliseconds FailureLimit(20000);
constexpr Milliseconds SettleLimit(3000);

struct Program {
    const char* name;
    const char* path;
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t frameWidth;
    int32_t frameHeight;
    bool fullScreen;
    // Pointer positions at which, between them, every cell of the block of
    // animations lies on the frame clear of the sweeping band, the animation
    // frame and the corner sprite. The small frame needs two.
    std::vector<ViewPosition> blockPointers;
};

const Program Programs[] = {
    {"demo-gdi", DEMO_GDI_PATH, 1024, 768, 480, 272, false, {{245, 170}, {173, 170}}},
    {"demo-ddraw", DEMO_DDRAW_PATH, 640, 480, 640, 480, true, {{400, 250}}},
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

std::string ProgramName(const ::testing::TestParamInfo<Program>& info) {
    return std::string(info.param.name).substr(5);  // "gdi", "ddraw"
}

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// The default data set, made once for the whole run and read once for the
// checks, and the scratch directories of the cases.
SuiteFiles suite;
SceneData scene;

class SuiteEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!MakeSuiteFiles("/tmp/demo-e2e-XXXXXX", DEMO_ASSETS_PATH, suite)) return;
        std::string reason;
        if (!LoadSceneData(suite.data, scene, reason))
            suite.failure = "the default data set cannot be read: " + reason;
    }
    void TearDown() override { RemoveSuiteFiles(suite); }
};
::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new SuiteEnvironment);

std::string NewCaseDirectory() { return NewCaseDirectory(suite); }

void SaveImage(const std::string& path, const RgbImage& image) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << image.width << " " << image.height << "\n255\n";
    for (uint32_t colour : image.pixels) {
        char rgb[3] = {static_cast<char>(colour >> 16), static_cast<char>(colour >> 8),
                       static_cast<char>(colour)};
        file.write(rgb, 3);
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) lines.push_back(line);
    return lines;
}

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

// The environment a person's session gives the program, on this X server.
std::vector<std::string> ProgramEnvironment(const std::string& display,
                                            const std::vector<std::string>& extra) {
    std::vector<std::string> added{"DISPLAY=" + display,
                                   // Without one, libwayland complains on standard error
                                   // while SDL looks for a display.
                                   "XDG_RUNTIME_DIR=" + suite.runtime,
                                   // SDL's libdbus use leaves allocations that are not ours.
                                   "ASAN_OPTIONS=detect_leaks=0"};
    added.insert(added.end(), extra.begin(), extra.end());
    return ChildEnvironment({"DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_VSYNC", "WAYLAND_DISPLAY",
                             "XDG_RUNTIME_DIR", "ASAN_OPTIONS"},
                            added);
}

struct SceneWindow {
    WindowId id = 0;
    WindowGeometry geometry;
};

struct Key {
    const char* name;  // as xdotool names it
    int32_t dx;        // the direction in which the view moves while it is held
    int32_t dy;
};
const Key Arrows[] = {{"Left", -1, 0}, {"Right", 1, 0}, {"Up", 0, -1}, {"Down", 0, 1}};

// A program started on its own X server.
class ProgramTest : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override {
        if (!suite.failure.empty()) FAIL() << suite.failure;
        std::string missing = MissingXTool();
        if (!missing.empty()) {
            if (InCi())
                FAIL() << missing << " is not installed; under CI the end-to-end tests must run";
            GTEST_SKIP()
                << missing << " is not installed: the end-to-end tests need Xvfb, xdotool, "
                << "xwininfo and xwd, and are skipped without them (CI=true fails instead)";
        }
        caseDirectory = NewCaseDirectory();
        std::string reason;
        ASSERT_TRUE(StartXServer(server, Param().screenWidth, Param().screenHeight,
                                 caseDirectory + "/xvfb", reason))
            << reason;
    }

    void TearDown() override {
        KillGroup(program);
        StopXServer(server);
        if (HasFailure()) suite.keep = true;
    }

    const Program& Param() const { return GetParam(); }
    const SceneData& Scene() const { return scene; }
    SceneLayout Layout() const {
        return LayoutFor(Scene(), Param().frameWidth, Param().frameHeight);
    }
    ViewPosition StartView() const {
        return {(Scene().MapPixelWidth() - Param().frameWidth) / 2,
                (Scene().MapPixelHeight() - Param().frameHeight) / 2};
    }

    void Launch(const std::vector<std::string>& extraEnvironment = {},
                const std::string& dataDirectory = suite.data,
                const std::vector<std::string>& programOptions = {}) {
        LaunchOptions options;
        options.arguments = {Param().path};
        options.arguments.insert(options.arguments.end(), programOptions.begin(),
                                 programOptions.end());
        options.environment = ProgramEnvironment(server.display, extraEnvironment);
        options.workingDirectory = dataDirectory;
        options.outputFile = caseDirectory + "/stdout";
        options.errorFile = caseDirectory + "/stderr";
        launched = Clock::now();
        program = StartChild(options);
        ASSERT_GE(program.pid, 0) << "cannot start " << Param().path;
    }

    std::string ErrorOutput() const { return ReadFile(caseDirectory + "/stderr"); }

    // After ESC or a close request made at asked: the program ends within
    // EndLimit, with status 0, nothing on standard error and no window left.
    void ExpectCleanEndAfter(Clock::time_point asked, const char* request) {
        ASSERT_TRUE(WaitForExit(program, EndLimit))
            << Param().name << " still runs after " << request;
        RecordProperty("exit_ms", std::to_string(std::chrono::duration_cast<Milliseconds>(
                                                     Clock::now() - asked)
                                                     .count()));
        EXPECT_TRUE(ExitedWith(program, 0)) << DescribeStatus(program) << "; " << ErrorOutput();
        EXPECT_EQ(ErrorOutput(), "");
        EXPECT_TRUE(FindWindows(server, Title).empty()) << "the window is still there";
    }

    std::string ProgramEnded() {
        if (!WaitForExit(program, Milliseconds(0))) return "";
        return std::string(Param().name) + " ended (" + DescribeStatus(program) +
               ") with this on standard error: " + ErrorOutput();
    }

    // Waits until the program's one window is on the screen and frames run in
    // it (two screenshots differ: the sprites sweep). SDL makes its X window
    // again when it first draws, so the window counts only once frames run.
    bool WaitForScene(SceneWindow& window, std::string& reason) {
        Clock::time_point deadline = launched + SceneLimit;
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
                    if (ShotOfClient(window, second, reason) && first.pixels != second.pixels &&
                        FindWindows(server, Title) == found)
                        return true;
                }
            }
            SleepFor(Milliseconds(50));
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
            reason = "the client area " + std::to_string(g.width) + " x " +
                     std::to_string(g.height) + " at (" + std::to_string(g.x) + ", " +
                     std::to_string(g.y) + ") is not wholly on the screen";
            return false;
        }
        client = Crop(screen, g.x, g.y, g.width, g.height);
        return true;
    }

    // Passes once check finds nothing wrong with the client area (it returns
    // the problem, empty for none); retried for a while, since the frames that
    // show the latest input may still be on their way on a slow machine.
    template <typename Check>
    void ExpectScreen(const SceneWindow& window, const std::string& label, Check check) {
        Clock::time_point deadline = Clock::now() + SettleLimit;
        std::string problem;
        RgbImage client;
        do {
            std::string reason;
            if (!ShotOfClient(window, client, reason)) {
                problem = reason;
            } else {
                problem = check(client);
                if (problem.empty()) return;
            }
            SleepFor(Milliseconds(100));
        } while (Clock::now() < deadline);
        std::string saved = caseDirectory + "/" + label + ".ppm";
        SaveImage(saved, client);
        ADD_FAILURE() << label << ": " << problem << " (screenshot in " << saved << ")";
    }

    void MovePointer(const SceneWindow& window, int32_t x, int32_t y) {
        ASSERT_TRUE(Xdotool(server, {"mousemove", "--window", std::to_string(window.id),
                                     std::to_string(x), std::to_string(y)}));
    }

    // Where the view is, once it has stopped moving: found on two screenshots
    // in a row at the same place, searched along the lines through near.
    bool SettledView(const SceneWindow& window, const PixelMask& mask, ViewPosition near,
                     ViewPosition& view, std::string& reason) {
        Clock::time_point deadline = Clock::now() + SettleLimit;
        std::vector<ViewPosition> previous;
        while (Clock::now() < deadline) {
            RgbImage client;
            if (!ShotOfClient(window, client, reason)) return false;
            std::vector<ViewPosition> found =
                FindViews(Scene(), client, mask, 0, Scene().MapPixelWidth(), near.y, near.y);
            for (const ViewPosition& p :
                 FindViews(Scene(), client, mask, near.x, near.x, 0, Scene().MapPixelHeight()))
                if (p.y != near.y) found.push_back(p);
            if (found.size() == 1 && previous.size() == 1 && found[0].x == previous[0].x &&
                found[0].y == previous[0].y) {
                view = found[0];
                return true;
            }
            if (found.empty()) {
                // Off both lines: look everywhere, to say where the view went.
                std::vector<ViewPosition> anywhere = FindViews(
                    Scene(), client, mask, 0, Scene().MapPixelWidth(), 0, Scene().MapPixelHeight());
                reason = "the map shown matches no view on the lines through (" +
                         std::to_string(near.x) + ", " + std::to_string(near.y) +
                         "); anywhere on the map: " + Describe(anywhere);
                SaveImage(caseDirectory + "/lost-view.ppm", client);
            } else {
                reason = "the view did not settle: " + Describe(found);
            }
            previous = found;
            SleepFor(Milliseconds(100));
        }
        return false;
    }

    XServer server;
    Child program;
    std::string caseDirectory;
    Clock::time_point launched;
};

TEST_P(ProgramTest, WindowAppearsWithTheProgramsTitleAndSize) {
    Launch();
    Clock::time_point deadline = launched + WindowLimit;
    std::vector<WindowId> found;
    while (found.empty() && Clock::now() < deadline && ProgramEnded().empty()) {
        found = FindWindows(server, Title);
        if (found.empty()) SleepFor(Milliseconds(50));
    }
    ASSERT_FALSE(found.empty()) << "no window titled \"" << Title << "\" within "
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

TEST_P(ProgramTest, ScreenShowsTheRenderedSceneAndTheBlockUnderThePointer) {
    Launch();
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    const int32_t width = Param().frameWidth;
    const int32_t height = Param().frameHeight;
    ASSERT_EQ(window.geometry.width, width);
    ASSERT_EQ(window.geometry.height, height);

    // The pointer in the bottom-right corner puts most of the block off the frame.
    const int32_t cornerX = width - 1;
    const int32_t cornerY = height - 1;
    std::string rendered = caseDirectory + "/rendered.bmp";
    CommandResult render =
        RunCommand({DEMO_ASSETS_PATH, "render", suite.data, rendered, "--size",
                    std::to_string(width) + "x" + std::to_string(height), "--frames", "1",
                    "--mouse", std::to_string(cornerX) + "," + std::to_string(cornerY)},
                   ChildEnvironment({}, {}), Milliseconds(30000));
    ASSERT_TRUE(render.finished && render.exitCode == 0) << "demo-assets render failed";
    IndexedImage frame;
    ASSERT_TRUE(ReadBmp8(rendered, frame, reason)) << reason;
    const RgbImage expected = ToColours(Scene(), frame);
    const RgbImage map =
        ToColours(Scene(), MapView(Scene(), StartView().x, StartView().y, width, height));
    const PixelMask steady = SteadyPixels(Scene(), Layout(), cornerX, cornerY, CornerPixels::Keep);
    const PixelMask steadyMap =
        SteadyPixels(Scene(), Layout(), cornerX, cornerY, CornerPixels::Drop);
    ASSERT_GT(CountKept(steadyMap), int64_t(width) * height / 4)
        << "too little map left to compare";

    MovePointer(window, cornerX, cornerY);
    ExpectScreen(window, "palette-colours",
                 [&](const RgbImage& shown) { return ForeignColours(Scene(), shown); });
    ExpectScreen(window, "steady-scene",
                 [&](const RgbImage& shown) { return CompareColours(shown, expected, steady); });
    ExpectScreen(window, "centred-map",
                 [&](const RgbImage& shown) { return CompareColours(shown, map, steadyMap); });

    // Wherever the pointer goes, the block goes: 21 cells, each one of the ten
    // frames drawn with key 0 over the map, all of them the same frame. A cell
    // is judged where nothing above the block covers it.
    const PixelMask open = UncoveredPixels(Scene(), Layout());
    auto judged = [&](const Rect& cell) {
        return CountKept(open, cell) >= FrameWidth * FrameHeight / 3;
    };
    for (int32_t column = 0; column < BlockColumns; ++column) {
        for (int32_t row = 0; row < BlockRows; ++row) {
            bool somewhere = false;
            for (const ViewPosition& pointer : Param().blockPointers)
                somewhere = somewhere || judged(CellArea(pointer.x, pointer.y, column, row));
            ASSERT_TRUE(somewhere)
                << "the test's pointer positions never uncover the cell in column " << column
                << ", row " << row;
        }
    }
    for (const ViewPosition& pointer : Param().blockPointers) {
        MovePointer(window, pointer.x, pointer.y);
        ExpectScreen(window, "animation-block", [&](const RgbImage& shown) -> std::string {
            std::vector<int32_t> common;
            for (int32_t f = 0; f < FrameCount; ++f) common.push_back(f);
            for (int32_t column = 0; column < BlockColumns; ++column) {
                for (int32_t row = 0; row < BlockRows; ++row) {
                    Rect cell = CellArea(pointer.x, pointer.y, column, row);
                    if (!judged(cell)) continue;
                    std::vector<int32_t> frames =
                        FramesInCell(Scene(), shown, open, cell, StartView());
                    std::string where = "with the pointer at (" + std::to_string(pointer.x) + ", " +
                                        std::to_string(pointer.y) + "), the cell in column " +
                                        std::to_string(column) + ", row " + std::to_string(row) +
                                        " at (" + std::to_string(cell.x) + ", " +
                                        std::to_string(cell.y) + ")";
                    if (frames.empty()) return where + " shows none of the ten animation frames";
                    std::vector<int32_t> both;
                    for (int32_t f : common)
                        if (std::find(frames.begin(), frames.end(), f) != frames.end())
                            both.push_back(f);
                    if (both.empty())
                        return where + " shows another animation frame than the cells before it";
                    common = both;
                }
            }
            return "";
        });
    }
}

// Each pixel of image as a scale x scale block.
RgbImage Enlarged(const RgbImage& image, int32_t scale) {
    RgbImage large;
    large.width = image.width * scale;
    large.height = image.height * scale;
    large.pixels.resize(size_t(large.width) * size_t(large.height));
    for (int32_t y = 0; y < large.height; ++y)
        for (int32_t x = 0; x < large.width; ++x)
            large.pixels[size_t(y) * size_t(large.width) + size_t(x)] =
                image.At(x / scale, y / scale);
    return large;
}

PixelMask Enlarged(const PixelMask& mask, int32_t scale) {
    PixelMask large;
    large.width = mask.width * scale;
    large.height = mask.height * scale;
    large.keep.resize(size_t(large.width) * size_t(large.height));
    for (int32_t y = 0; y < large.height; ++y)
        for (int32_t x = 0; x < large.width; ++x)
            large.keep[size_t(y) * size_t(large.width) + size_t(x)] =
                mask.keep[size_t(y / scale) * size_t(mask.width) + size_t(x / scale)];
    return large;
}

// --scale 2 on a real screen: the client area is twice the frame each way and
// every steady pixel is the frame's as a 2 x 2 block (the pointer on the last
// screen pixel keeps the block of animations in the frame's corner; the
// integration tests check where it lands).
TEST_P(ProgramTest, ScaledWindowShowsEachFramePixelAsATwoByTwoBlock) {
    if (Param().fullScreen) GTEST_SKIP() << "the full screen scales to the screen by itself";
    constexpr int32_t Scale = 2;
    Launch({}, suite.data, {"--scale", std::to_string(Scale)});
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    const int32_t width = Param().frameWidth;
    const int32_t height = Param().frameHeight;
    ASSERT_EQ(window.geometry.width, width * Scale);
    ASSERT_EQ(window.geometry.height, height * Scale);

    const int32_t cornerX = width - 1;
    const int32_t cornerY = height - 1;
    std::string rendered = caseDirectory + "/rendered.bmp";
    CommandResult render =
        RunCommand({DEMO_ASSETS_PATH, "render", suite.data, rendered, "--size",
                    std::to_string(width) + "x" + std::to_string(height), "--frames", "1",
                    "--mouse", std::to_string(cornerX) + "," + std::to_string(cornerY)},
                   ChildEnvironment({}, {}), Milliseconds(30000));
    ASSERT_TRUE(render.finished && render.exitCode == 0) << "demo-assets render failed";
    IndexedImage frame;
    ASSERT_TRUE(ReadBmp8(rendered, frame, reason)) << reason;
    const RgbImage expected = Enlarged(ToColours(Scene(), frame), Scale);
    const PixelMask steady =
        Enlarged(SteadyPixels(Scene(), Layout(), cornerX, cornerY, CornerPixels::Keep), Scale);

    MovePointer(window, width * Scale - 1, height * Scale - 1);
    ExpectScreen(window, "scaled-scene",
                 [&](const RgbImage& shown) { return CompareColours(shown, expected, steady); });
}

TEST_P(ProgramTest, ArrowKeysMoveTheMapInThreePixelSteps) {
    Launch();
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    const int32_t mouseX = Param().frameWidth - 1;
    const int32_t mouseY = Param().frameHeight - 1;
    MovePointer(window, mouseX, mouseY);
    const PixelMask mask = SteadyPixels(Scene(), Layout(), mouseX, mouseY, CornerPixels::Drop);

    ViewPosition view;
    ASSERT_TRUE(SettledView(window, mask, StartView(), view, reason)) << reason;
    ASSERT_EQ(view.x, StartView().x) << "the first view is not centred on the map";
    ASSERT_EQ(view.y, StartView().y) << "the first view is not centred on the map";

    for (const Key& key : Arrows) {
        SCOPED_TRACE(key.name);
        // A tap is seen by exactly one frame: one step.
        ViewPosition before = view;
        ASSERT_TRUE(Xdotool(server, {"key", key.name}));
        ASSERT_TRUE(SettledView(window, mask, before, view, reason)) << reason;
        EXPECT_EQ(view.x - before.x, 3 * key.dx) << "one tap, one step of 3 pixels";
        EXPECT_EQ(view.y - before.y, 3 * key.dy) << "one tap, one step of 3 pixels";

        // Held for a while, the key moves the view a whole number of steps.
        before = view;
        ASSERT_TRUE(Xdotool(server, {"keydown", key.name, "sleep", "0.25", "keyup", key.name}));
        ASSERT_TRUE(SettledView(window, mask, before, view, reason)) << reason;
        int32_t moved = (view.x - before.x) * key.dx + (view.y - before.y) * key.dy;
        EXPECT_GE(moved, 6) << "held for 0.25 s, the view moved from (" << before.x << ", "
                            << before.y << ") to (" << view.x << ", " << view.y << ")";
        EXPECT_EQ(moved % 3, 0) << "moved " << moved << " pixels, not a whole number of steps";
        EXPECT_EQ(key.dx == 0 ? view.x - before.x : view.y - before.y, 0)
            << "the view moved across the key's direction";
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
    const PixelMask mask = SteadyPixels(Scene(), Layout(), mouseX, mouseY, CornerPixels::Drop);

    // Two keys at a time, towards one corner of the map and then the other.
    struct Corner {
        const char* horizontal;
        const char* vertical;
        ViewPosition view;
    };
    const Corner corners[] = {
        {"Left", "Up", {Scene().TileWidth(), Scene().TileHeight()}},
        {"Right",
         "Down",
         {Scene().MapPixelWidth() - Scene().TileWidth() - Param().frameWidth,
          Scene().MapPixelHeight() - Scene().TileHeight() - Param().frameHeight}}};
    ViewPosition from = StartView();
    for (const Corner& corner : corners) {
        SCOPED_TRACE(std::string(corner.horizontal) + " and " + corner.vertical);
        const ViewPosition expected = corner.view;
        // Even at 60 frames a second the view gets there within this.
        int32_t steps =
            std::max(std::abs(expected.x - from.x), std::abs(expected.y - from.y)) / 3 + 1;
        Clock::time_point deadline = Clock::now() + Milliseconds(steps * 1000 / 60 * 3 / 2 + 2000);
        const RgbImage map = ToColours(Scene(), MapView(Scene(), expected.x, expected.y,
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
                Scene(), client, mask, 0, Scene().MapPixelWidth(), 0, Scene().MapPixelHeight());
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
    Clock::time_point deadline = Clock::now() + SettleLimit;
    bool moving = false;
    while (!moving && Clock::now() < deadline) {
        SleepFor(Milliseconds(100));
        ASSERT_TRUE(ShotOfClient(window, second, reason)) << reason;
        moving = first.pixels != second.pixels;
    }
    EXPECT_TRUE(moving) << "frames do not resume when the focus comes back";
}

TEST_P(ProgramTest, EscapeEndsTheProgram) {
    Launch();
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    ASSERT_TRUE(Xdotool(server, {"key", "Escape"}));
    ExpectCleanEndAfter(Clock::now(), "ESC");
}

TEST_P(ProgramTest, CloseRequestEndsTheProgram) {
    Launch();
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    ASSERT_TRUE(SendCloseRequest(server.display, window.id, reason)) << reason;
    ExpectCleanEndAfter(Clock::now(), "the close request");
}

TEST_P(ProgramTest, MissingMapEndsWithOneLineNamingIt) {
    std::string data = caseDirectory + "/data";
    fs::create_directories(data);
    for (const fs::directory_entry& file : fs::directory_iterator(suite.data))
        if (file.path().filename() != "map.bin") fs::copy(file.path(), data);
    Launch({}, data);
    ASSERT_TRUE(WaitForExit(program, FailureLimit))
        << Param().name << " still runs without map.bin";
    EXPECT_TRUE(ExitedWith(program, 1)) << DescribeStatus(program);
    std::string error = ErrorOutput();
    std::vector<std::string> lines = Lines(error);
    ASSERT_EQ(lines.size(), 1u) << "standard error: " << error;
    EXPECT_EQ(lines[0].rfind(std::string(Param().name) + ": ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("map.bin"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(data), std::string::npos) << "the directory is not named: " << lines[0];
    EXPECT_TRUE(FindWindows(server, Title).empty()) << "a window is left behind";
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
    ASSERT_TRUE(suite.failure.empty()) << suite.failure;
    // A display number with no server behind it.
    int number = 99;
    for (;; ++number) {
        struct stat info;
        std::string n = std::to_string(number);
        if (stat(("/tmp/.X11-unix/X" + n).c_str(), &info) != 0 &&
            stat(("/tmp/.X" + n + "-lock").c_str(), &info) != 0)
            break;
    }
    std::string directory = NewCaseDirectory();
    LaunchOptions options;
    options.arguments = {GetParam().path};
    options.environment = ProgramEnvironment(":" + std::to_string(number), {});
    options.workingDirectory = suite.data;
    options.errorFile = directory + "/stderr";
    program = StartChild(options);
    ASSERT_GE(program.pid, 0);
    ASSERT_TRUE(WaitForExit(program, FailureLimit)) << GetParam().name << " still runs";
    EXPECT_TRUE(ExitedWith(program, 1)) << DescribeStatus(program);
    std::vector<std::string> lines = Lines(ReadFile(directory + "/stderr"));
    ASSERT_EQ(lines.size(), 1u) << "standard error: " << ReadFile(directory + "/stderr");
    EXPECT_EQ(lines[0].rfind(std::string(GetParam().name) + ": cannot open the display", 0), 0u)
        << lines[0];
    if (HasFailure()) suite.keep = true;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramWithoutXTest, ::testing::ValuesIn(Programs), ProgramName);

}  // namespace
