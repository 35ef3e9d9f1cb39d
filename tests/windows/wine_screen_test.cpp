// demo-ddraw built for Windows on a screen that cannot switch to its 640 x 480
// x 8 mode: Wine on an X server of 1280 x 720. It still runs full screen, in
// the desktop's mode, with the frame scaled into the centred 4:3 rectangle
// (960 x 720 at (160, 0)) and black bars beside it, the block under the
// pointer; DEMO_PRESENT_REPORT=1 says why, naming DirectDraw's code.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/program_window_checks.h"
#include "tests/e2e/x_session.h"
#include "tests/support/child_process.h"
#include "tests/windows/wine_session.h"

namespace {

const Program Screens[] = {
    {"demo-ddraw", DEMO_WINDOWS_DDRAW, 1280, 720, 640, 480, true, {{400, 250}}},
};

// Where the frame shows on the 1280 x 720 screen: scaled by 3/2.
constexpr Rect Shown{160, 0, 960, 720};

// The screen column (or row) that lies wholly inside frame column f at the
// scale of 3/2, whichever way a nearest-neighbour scaling rounds:
// ceil(3f / 2), the first one starting at or after the frame pixel's edge.
int32_t InsideFramePixel(int32_t f) { return (3 * f + 1) / 2; }

SuiteFiles suiteFiles;
SceneData sceneData;

::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new WineSuite(suiteFiles, sceneData));

// Once the scene runs, the suite's checks see the frame: each shot is the
// screen read back at one pixel inside each frame pixel, after the bars are
// found black, and pointer positions are frame pixels put on the screen.
class WineScaledScreen : public WineProgram {
protected:
    WineScaledScreen() : WineProgram(suiteFiles, sceneData, WineLimits) {}

    // The scene running on the whole screen; afterwards the window to hand
    // the checks, the frame's size.
    void StartScaled(const std::vector<std::string>& environment, SceneWindow& frameWindow) {
        Launch("", {}, environment);
        std::string reason;
        ASSERT_TRUE(WaitForScene(screenWindow, reason)) << reason;
        const WindowGeometry& g = screenWindow.geometry;
        ASSERT_EQ(g.x, 0);
        ASSERT_EQ(g.y, 0);
        ASSERT_EQ(g.width, Param().screenWidth) << "not the whole screen";
        ASSERT_EQ(g.height, Param().screenHeight) << "not the whole screen";
        scaled = true;
        frameWindow = screenWindow;
        frameWindow.geometry.width = Param().frameWidth;
        frameWindow.geometry.height = Param().frameHeight;
    }

    bool ShotOfClient(const SceneWindow& window, RgbImage& frame, std::string& reason) override {
        if (!scaled) return WineProgram::ShotOfClient(window, frame, reason);
        RgbImage screen;
        if (!WineProgram::ShotOfClient(screenWindow, screen, reason)) return false;
        for (int32_t y = 0; y < screen.height; ++y) {
            for (int32_t x = 0; x < screen.width; ++x) {
                const bool bar = x < Shown.x || x >= Shown.x + Shown.width || y < Shown.y ||
                                 y >= Shown.y + Shown.height;
                if (bar && screen.At(x, y) != 0) {
                    reason = "the bar at (" + std::to_string(x) + ", " + std::to_string(y) +
                             ") is not black";
                    return false;
                }
            }
        }
        frame.width = Param().frameWidth;
        frame.height = Param().frameHeight;
        frame.pixels.resize(size_t(frame.width) * size_t(frame.height));
        for (int32_t y = 0; y < frame.height; ++y)
            for (int32_t x = 0; x < frame.width; ++x)
                frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] =
                    screen.At(Shown.x + InsideFramePixel(x), Shown.y + InsideFramePixel(y));
        return true;
    }

    void MovePointer(const SceneWindow& window, int32_t x, int32_t y) override {
        if (!scaled) return WineProgram::MovePointer(window, x, y);
        WineProgram::MovePointer(screenWindow, Shown.x + InsideFramePixel(x),
                                 Shown.y + InsideFramePixel(y));
    }

    SceneWindow screenWindow;
    bool scaled = false;
};

class WineScaledScreenTest : public ForEachProgram<WineScaledScreen> {};

TEST_P(WineScaledScreenTest, SceneIsScaledBetweenBlackBarsAndTheBlockFollowsThePointer) {
    SceneWindow frameWindow;
    ASSERT_NO_FATAL_FAILURE(StartScaled({}, frameWindow));
    ExpectSteadySceneAndBlock(frameWindow);
    // Without the report the desktop's way is silent.
    MovePointer(frameWindow, Param().frameWidth / 2, Param().frameHeight / 2);
    ASSERT_TRUE(Xdotool(server, {"key", "Escape"}));
    ExpectCleanEndAfter(Clock::now(), "ESC");
}

TEST_P(WineScaledScreenTest, ReportNamesTheRefusedModeAndItsCode) {
    SceneWindow frameWindow;
    ASSERT_NO_FATAL_FAILURE(StartScaled({"DEMO_PRESENT_REPORT=1"}, frameWindow));
    MovePointer(frameWindow, Param().frameWidth / 2, Param().frameHeight / 2);
    ASSERT_TRUE(Xdotool(server, {"key", "Escape"}));
    ASSERT_TRUE(WaitForExit(program, limits.end)) << "ESC did not end the program";
    EXPECT_TRUE(ExitedWith(program, 0)) << DescribeStatus(program);
    const std::vector<std::string> lines = WindowsLines(ErrorOutput());
    ASSERT_EQ(lines.size(), 1u) << "standard error: " << ErrorOutput();
    const std::string expected =
        "demo-ddraw: the frame is shown through GDI on the desktop's 1280x720 screen, scaled to "
        "960x720 at (160, 0): SetDisplayMode failed with ";
    EXPECT_EQ(lines[0].rfind(expected, 0), 0u) << lines[0];
    // DirectDraw's code: a name of the system's headers or its value.
    const std::string code = lines[0].substr(std::min(lines[0].size(), expected.size()));
    EXPECT_TRUE(code.rfind("DDERR_", 0) == 0 || code.rfind("0x8876", 0) == 0) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Screens, WineScaledScreenTest, ::testing::ValuesIn(Screens), ProgramName);

}  // namespace
