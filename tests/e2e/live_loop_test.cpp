// The loop from the editor to the running scene: demo-assets import --watch
// keeps a data folder in step with a Tiled scene while demo-gdi runs on that
// folder in a window of its own X server; a map saved as Tiled saves it is
// soon what the window shows, at the view the program had.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/program_window_checks.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr WaitLimits Limits{Milliseconds(20000), Milliseconds(2000), Milliseconds(3000)};

const Program Programs[] = {
    {"demo-gdi", DEMO_GDI_PATH, 1024, 768, 480, 272, false, {{245, 170}, {173, 170}}},
};

SuiteFiles suiteFiles;
SceneData sceneData;

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(
    new SceneSuiteEnvironment("/tmp/demo-live-XXXXXX", suiteFiles, sceneData));

// The map with every cell's tile the next one of the tile set's count tiles:
// every cell on the screen shows another tile.
std::string WithEveryCellMoved(const std::string& tmx, int count) {
    const std::string open = "<data encoding=\"csv\">";
    const size_t start = tmx.find(open) + open.size();
    const size_t end = tmx.find("</data>", start);
    const std::string cells = tmx.substr(start, end - start);
    std::string moved;
    const std::regex number("[0-9]+");
    size_t last = 0;
    for (auto it = std::sregex_iterator(cells.begin(), cells.end(), number);
         it != std::sregex_iterator(); ++it) {
        moved += cells.substr(last, it->position() - last);
        moved += std::to_string(std::stoi(it->str()) % count + 1);
        last = it->position() + it->length();
    }
    moved += cells.substr(last);
    return tmx.substr(0, start) + moved + tmx.substr(end);
}

// The loop starts its program itself (on the watched folder) and runs none of
// the table's behaviours, so the platform's hooks for them are refusals.
class LiveLoopWindow : public ProgramWindowTest {
protected:
    LiveLoopWindow() : ProgramWindowTest(suiteFiles, sceneData, Limits, "live loop tests") {}

    void LaunchIn(const std::string&, const std::vector<std::string>&) override {
        FAIL() << "the live loop starts its program on the watched folder";
    }
    bool DisplayRate(int32_t&, std::string& reason) override {
        reason = "the live loop measures no pace";
        return false;
    }
};

class LiveLoopTest : public ForEachProgram<LiveLoopWindow> {
protected:

    void TearDown() override {
        if (watch.pid > 0 && !watch.reaped) {
            kill(watch.pid, SIGINT);
            EXPECT_TRUE(WaitForExit(watch, Milliseconds(5000)));
            EXPECT_TRUE(ExitedWith(watch, 0)) << DescribeStatus(watch);
        }
        KillGroup(watch);
        ProgramWindowTest::TearDown();
    }

    // The map, beside the set, as the program shows it at view.
    std::string ShowsMapOf(const std::string& data, const RgbImage& shown, ViewPosition view) {
        SceneData set;
        std::string reason;
        if (!LoadSceneData(data, set, reason)) return reason;
        const int32_t width = Param().frameWidth;
        const int32_t height = Param().frameHeight;
        const IndexedImage map = MapView(set, view.x, view.y, width, height);
        const PixelMask mask = SteadyPixels(set, LayoutFor(set, width, height), width - 1,
                                            height - 1, CornerPixels::Drop);
        return CompareColours(shown, ToColours(set, map), mask);
    }

    Child watch;
};

TEST_P(LiveLoopTest, AMapSavedInTheSceneIsSoonWhatTheWindowShows) {
    const std::string sceneFolder = caseDirectory + "/scene";
    const std::string out = caseDirectory + "/out";
    const std::vector<std::string> exported = {DEMO_ASSETS_PATH, "export", suite.data, sceneFolder};
    const CommandResult exportRun =
        RunCommand(exported, ChildEnvironment({}, {}), Milliseconds(20000));
    ASSERT_TRUE(exportRun.finished && exportRun.exitCode == 0) << "demo-assets export failed";

    LaunchOptions watching;
    watching.arguments = {DEMO_ASSETS_PATH, "import", sceneFolder + "/scene.tmx", out, "--watch"};
    watching.environment = ChildEnvironment({}, {});
    watching.outputFile = caseDirectory + "/watch.out";
    watching.errorFile = caseDirectory + "/watch.err";
    watch = StartChild(watching);
    ASSERT_GT(watch.pid, 0);
    const auto watchStarted = Clock::now();
    while (ReadFile(caseDirectory + "/watch.out").find("watching") == std::string::npos) {
        ASSERT_LT(Clock::now() - watchStarted, Milliseconds(10000))
            << ReadFile(caseDirectory + "/watch.err");
        SleepFor(Milliseconds(20));
    }

    LaunchOptions options;
    options.arguments = {Param().path, "--data", out};
    options.environment = ProgramEnvironment(server.display, suite.runtime);
    options.workingDirectory = caseDirectory;
    StartProgram(options);
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    MovePointer(window, Param().frameWidth - 1, Param().frameHeight - 1);
    const ViewPosition view = StartView();
    ExpectScreen(window, "before-save", [&](const RgbImage& shown) {
        return ShowsMapOf(out, shown, view);
    });

    // Two saves, one after the other: each set the import writes replaces the
    // folder the program reads, and each is soon on the screen.
    const std::string map = sceneFolder + "/scene.tmx";
    std::smatch count;
    const std::string tiles = ReadFile(sceneFolder + "/tiles.tsx");
    ASSERT_TRUE(std::regex_search(tiles, count, std::regex("tilecount=\"([0-9]+)\"")));
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE("save " + std::to_string(save));
        // The edited map, and the set a plain import of it makes, beside the scene.
        const std::string edited = WithEveryCellMoved(ReadFile(map), std::stoi(count[1]));
        const std::string editedFolder = caseDirectory + "/edited-" + std::to_string(save);
        fs::copy(sceneFolder, editedFolder);
        std::ofstream(editedFolder + "/scene.tmx", std::ios::binary) << edited;
        const std::string expected = caseDirectory + "/expected-" + std::to_string(save);
        const CommandResult plain = RunCommand(
            {DEMO_ASSETS_PATH, "import", editedFolder + "/scene.tmx", expected},
            ChildEnvironment({}, {}), Milliseconds(20000));
        ASSERT_TRUE(plain.finished && plain.exitCode == 0) << "the plain import failed";
        {
            RgbImage shown;
            ASSERT_TRUE(ShotOfClient(window, shown, reason)) << reason;
            ASSERT_NE(ShowsMapOf(expected, shown, view), "") << "the edit would not show";
        }

        // Saved as Tiled saves: written beside the map, renamed over it.
        std::ofstream(map + ".saving", std::ios::binary) << edited;
        fs::rename(map + ".saving", map);
        const Clock::time_point saved = Clock::now();

        std::string problem = "no screenshot";
        Milliseconds took{0};
        while (Clock::now() - saved < limits.settle) {
            RgbImage shown;
            if (!ShotOfClient(window, shown, problem)) continue;
            took = std::chrono::duration_cast<Milliseconds>(Clock::now() - saved);
            problem = ShowsMapOf(expected, shown, view);
            if (problem.empty()) break;
        }
        ASSERT_EQ(problem, "") << "after the save: " << ReadFile(caseDirectory + "/watch.out")
                               << ReadFile(caseDirectory + "/watch.err") << ErrorOutput();
        RecordProperty("save_" + std::to_string(save) + "_to_picture_ms",
                       static_cast<int>(took.count()));
        std::printf("save %d was on the screen %lld ms after it\n", save,
                    static_cast<long long>(took.count()));
    }
    // The program's set is the import's: each save changed map.bin alone.
    const std::vector<std::string> lines = Lines(ReadFile(caseDirectory + "/watch.out"));
    ASSERT_EQ(lines.size(), 4u) << ReadFile(caseDirectory + "/watch.out");
    for (size_t save = 2; save < 4; ++save) {
        EXPECT_NE(lines[save].find("saved; map.bin rewritten"), std::string::npos) << lines[save];
    }
    EXPECT_EQ(ErrorOutput(), "");
    ASSERT_EQ(ProgramEnded(), "");
}

INSTANTIATE_TEST_SUITE_P(Program, LiveLoopTest, ::testing::ValuesIn(Programs), ProgramName);

}  // namespace
