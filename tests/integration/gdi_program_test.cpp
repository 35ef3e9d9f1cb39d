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
#include "tests/integration/reload_scenarios.h"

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

// The dummy driver's screen is 1024 x 768: at 2 the window of 968 x 576 with
// its frame fits, at 3 (1448 wide) it does not, so auto is 2.
TEST(GdiProgramTest, ScaledWindowShowsEachFramePixelAsABlock) {
    const struct {
        int32_t scale;
        bool toFit;
        int32_t expected;
    } cases[] = {{2, false, 2}, {3, false, 3}, {1, true, 2}};
    for (const auto& c : cases) {
        LayerSettings settings;
        settings.scale = c.scale;
        settings.scaleToFit = c.toFit;
        ExpectScaledWindowRun(settings, c.expected);
    }
}

}  // namespace
