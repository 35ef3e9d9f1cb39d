// --integer over our layer on a real X server: demo-ddraw on a 1920 x 1080
// screen shows its 640 x 480 frame at twice its size, 1280 x 960 in the
// middle, black around, each frame pixel a crisp 2 x 2 block and the block
// of animations under the pointer; without it the frame fills 1440 x 1080.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/program_window_checks.h"
#include "tests/e2e/scaled_picture.h"
#include "tests/e2e/x_session.h"
#include "tests/support/child_process.h"

namespace {

constexpr WaitLimits Limits{Milliseconds(20000), Milliseconds(2000), Milliseconds(3000)};

const Program Programs[] = {
    {"demo-ddraw", DEMO_DDRAW_PATH, 1920, 1080, 640, 480, true, {{400, 250}}},
};

SuiteFiles suiteFiles;
SceneData sceneData;

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(
    new SceneSuiteEnvironment("/tmp/demo-integer-XXXXXX", suiteFiles, sceneData));

class IntegerScaleScreen : public ScaledPictureTest<ProgramWindowTest> {
protected:
    IntegerScaleScreen()
        : ScaledPictureTest<ProgramWindowTest>(suiteFiles, sceneData, Limits,
                                               "end-to-end tests") {}

    // The table's behaviours do not run here.
    void LaunchIn(const std::string&, const std::vector<std::string>&) override {
        FAIL() << "the whole-factor cases start their program themselves";
    }
    bool DisplayRate(int32_t&, std::string& reason) override {
        reason = "the whole-factor cases measure no pace";
        return false;
    }

    void Launch(const std::vector<std::string>& programOptions) {
        LaunchOptions options;
        options.arguments = {Param().path};
        options.arguments.insert(options.arguments.end(), programOptions.begin(),
                                 programOptions.end());
        options.environment = ProgramEnvironment(server.display, suite.runtime);
        options.workingDirectory = suite.data;
        StartProgram(options);
    }

    // The scene running on the whole screen.
    void StartOnTheScreen(const std::vector<std::string>& options, SceneWindow& window) {
        Launch(options);
        std::string reason;
        ASSERT_TRUE(WaitForScene(window, reason)) << reason;
        ASSERT_EQ(window.geometry.width, 1920) << "not the whole screen";
        ASSERT_EQ(window.geometry.height, 1080) << "not the whole screen";
    }
};

class IntegerScaleTest : public ForEachProgram<IntegerScaleScreen> {};

TEST_P(IntegerScaleTest, FrameShowsAtTheWholeFactorCentredInBlackWithTheBlockUnderThePointer) {
    SceneWindow window;
    ASSERT_NO_FATAL_FAILURE(StartOnTheScreen({"--integer"}, window));
    ExpectSteadySceneAndBlock(ShowScaled(window, {{320, 60, 1280, 960}, 2}));
    ASSERT_TRUE(Xdotool(server, {"key", "Escape"}));
    ExpectCleanEndAfter(Clock::now(), "ESC");
}

// Without --integer the frame takes the screen's height, 1.5 screen pixels a
// frame pixel: its blocks are not all one size, so the whole-factor reading
// of the same screen refuses it.
TEST_P(IntegerScaleTest, WithoutTheOptionTheFrameFillsTheScreensHeight) {
    SceneWindow window;
    ASSERT_NO_FATAL_FAILURE(StartOnTheScreen({}, window));
    RgbImage client;
    RgbImage frame;
    std::string reason;
    ASSERT_TRUE(ShotOfClient(window, client, reason)) << reason;
    EXPECT_FALSE(FrameOfScaledPicture(client, {{320, 60, 1280, 960}, 2}, frame, reason));
    EXPECT_NE(client.At(240, 0), 0u) << "nothing shown left of the whole factor's picture";
}

INSTANTIATE_TEST_SUITE_P(Screens, IntegerScaleTest, ::testing::ValuesIn(Programs), ProgramName);

}  // namespace
