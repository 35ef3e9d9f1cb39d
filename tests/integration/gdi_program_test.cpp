// demo-gdi as it runs, headless.

#include <cstdint>

constexpr int32_t ProgramFrameWidth = 480;
constexpr int32_t ProgramFrameHeight = 272;
// The window shows the frame 1:1.
constexpr int32_t ProgramClientWidth = 480;
constexpr int32_t ProgramClientHeight = 272;
constexpr int32_t PointerWindowX = 300;
constexpr int32_t PointerWindowY = 200;

#include "tests/integration/program_scenarios.h"

namespace {

// The first pass paints the window shown before the load; the load's palette
// repaints it; then one copy per run frame, and the window is left valid.
TEST(GdiProgramTest, OneBitmapCopyPerFrameAfterTheFirstPaintAndThePalette) {
    ProgramRun run;
    PressEscapeAfter(run, 4);
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    EXPECT_EQ(run.runFrames, 5);
    EXPECT_EQ(TestCounts().bitmapCopies, 5 + 2);
    EXPECT_EQ(TestCounts().liveLogicalPalettes, 0);
}

}  // namespace
