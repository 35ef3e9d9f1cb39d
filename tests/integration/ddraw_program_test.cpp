// demo-ddraw as it runs, headless.

#include <cstdint>

constexpr int32_t ProgramFrameWidth = 640;
constexpr int32_t ProgramFrameHeight = 480;
// The dummy driver's 1024 x 768 screen shows the frame at 1.6 screen pixels per
// frame pixel: screen pixels 480 and 481 show frame column 300, 320 and 321
// frame row 200.
constexpr int32_t ProgramClientWidth = 1024;
constexpr int32_t ProgramClientHeight = 768;
constexpr int32_t PointerWindowX = 480;
constexpr int32_t PointerWindowY = 320;

#include "tests/integration/program_scenarios.h"
#include "tests/integration/reload_scenarios.h"

namespace {

// Every pass fetches the paint that the display never validates, and every
// run frame is one flip.
TEST(DirectDrawProgramTest, EveryPassPaintsAndEveryFrameFlips) {
    ProgramRun run;
    PressEscapeAfter(run, 5);
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    EXPECT_EQ(run.runFrames, 6);
    EXPECT_EQ(TestCounts().flips, 6);
    EXPECT_EQ(TestCounts().locks, 6);
    EXPECT_EQ(TestCounts().liveSurfaces, 0);
    EXPECT_EQ(TestCounts().liveDirectDraws, 0);
    EXPECT_EQ(TestCounts().liveDirectDrawPalettes, 0);
}

TEST(DirectDrawProgramTest, SwitchingAwayAndBackRestoresTheSurfaces) {
    ProgramRun run;
    int64_t restoresBefore = -1;
    run.AfterFrame(3, [&] {
        restoresBefore = TestCounts().restores;
        TestFocus(ProgramRun::Window(), FocusChange::Lost);
    });
    // The loop waits only while inactive.
    run.EveryWait([&](int64_t) {
        if (restoresBefore >= 0) TestFocus(ProgramRun::Window(), FocusChange::Gained);
    });
    ShownFrame frame5;
    run.AfterFrame(5, [&] { frame5 = run.lastRunFrame; });
    PressEscapeAfter(run, 5);
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    EXPECT_EQ(TestCounts().restores, restoresBefore + 1);
    ExpectSameFrame(frame5, RenderReference(5, 0, 0, {}));
}

// F12 before anything was flipped to the screen has nothing to save: one
// line, no file, and the scene starts as ever.
TEST(DirectDrawProgramTest, F12BeforeTheFirstFrameSaysThereIsNone) {
    const std::string directory = CurrentDirectory() + "/saved-early-" + programName;
    ASSERT_EQ(std::system(("rm -rf " + Quoted(directory) + " && mkdir " + Quoted(directory)).c_str()), 0);
    ProgramRun run;
    shellSettings.saveDirectory = directory;
    run.EveryPass([](int64_t pass) {
        if (pass == 1) PressAndRelease(VK_F12);
    });
    PressEscapeAfter(run, 3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(programName) + ": no frame is shown yet to save\n");
    EXPECT_EQ(run.runFrames, 4);
    EXPECT_EQ(std::system(("test -z \"$(ls -A " + Quoted(directory) + ")\"").c_str()), 0);
}

// --window: the mode in a window of its size times the scale, the desktop's
// screen left alone.
TEST(DirectDrawProgramTest, WindowModeShowsTheFrameAtItsScale) {
    for (const int32_t scale : {1, 2}) {
        LayerSettings settings;
        settings.fullScreen = FullScreenMode::Window;
        settings.scale = scale;
        ExpectScaledWindowRun(settings, scale);
    }
}

}  // namespace
