// demo-ddraw's display on a screen that refuses the frame's mode: it gives
// the screen back and shows the frame scaled on the desktop through GDI.

#include <cstdlib>
#include <memory>
#include <string>

#include "display/ddraw/direct_draw_display.h"
#include "tests/display/display_fixture.h"

namespace {

class DirectDrawDesktopTest : public DisplayTest {
protected:
    std::unique_ptr<DirectDrawDisplay> MakeRefused() {
        // Has to come before the constructor, which tries the mode and settles on the desktop when
        // it is refused.
        TestRefuseDisplayModes();
        auto made = std::make_unique<DirectDrawDisplay>(640, 480, TestWindowSettings());
        // A plain pointer; the test owns the display through the returned unique_ptr, so this one
        // dangles once that is gone.
        paintedDisplay = made.get();
        return made;
    }

    void PresentPattern(DirectDrawDisplay& display) {
        display.BeginFrame();
        display.DrawImage(0, 0, pattern.data(), 640, 480, 0);
        display.Present();
    }

    const std::vector<uint8_t> pattern = Pattern(640, 480);
};

TEST_F(DirectDrawDesktopTest, RefusedModeKeepsTheDisplayAndNamesWhy) {
    auto display = MakeRefused();
    // A refused mode is not a failed setup: this stays empty and the cause goes to desktopReason
    // instead.
    EXPECT_EQ(display->setupFailure, "");
    EXPECT_EQ(display->desktopReason,
              "SetDisplayMode failed with DDERR_GENERIC (0x80004005): "
              "SetDisplayMode: refused as the test asked");
    // The screen is given back: no DirectDraw object or surface stays.
    EXPECT_EQ(display->directDraw, nullptr);
    EXPECT_EQ(display->primary, nullptr);
    // The layer's own counts would still show an object whose pointer was cleared without a
    // release.
    EXPECT_EQ(TestCounts().liveDirectDraws, 0);
    EXPECT_EQ(TestCounts().liveSurfaces, 0);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(TestClientSize(display->window, &width, &height));
    // The window covers the desktop's whole screen, not the 640 x 480 of the frame.
    EXPECT_EQ(width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(height, GetSystemMetrics(SM_CYSCREEN));
}

// Each present copies the scaled frame into the centred rectangle, in the
// palette given; the copy of the shown frame is the frame itself.
TEST_F(DirectDrawDesktopTest, FrameReachesTheScreenScaledInItsPalette) {
    auto display = MakeRefused();
    const std::vector<uint8_t> rgb = DistinctPalette();
    display->SetPalette(rgb.data());
    // Taken after SetPalette, so the difference below belongs to the present alone.
    const LayerCounts before = TestCounts();
    PresentPattern(*display);
    EXPECT_EQ(TestCounts().bitmapCopies, before.bitmapCopies + 1);
    EXPECT_EQ(TestCounts().flips, 0);

    // The expected picture comes from the same scaler, so this checks how the display uses it; the
    // scaling itself has its own tests.
    DesktopPicture expected;
    ASSERT_TRUE(expected.Fit(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 640, 480,
                             PictureFit::Aspect));
    expected.Scale(pattern.data(), 640);
    const ShownFrame& shown = TestLastFrame();
    // The loop below indexes both pictures by this size, so a mismatch has to stop the test first.
    ASSERT_EQ(shown.width, expected.Shown().w);
    ASSERT_EQ(shown.height, expected.Shown().h);
    int64_t wrong = 0;
    // The shown pixels are packed at the picture's width, while the expected rows lie Stride()
    // apart, which may be wider.
    for (int32_t y = 0; y < shown.height; ++y)
        for (int32_t x = 0; x < shown.width; ++x)
            wrong += shown.pixels[size_t(y) * size_t(shown.width) + size_t(x)] !=
                     expected.Pixels()[size_t(y) * size_t(expected.Stride()) + size_t(x)];
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), shown.palette.begin()));

    FrameCopy copy;
    std::string why;
    ASSERT_TRUE(display->CopyShownFrame(&copy, &why)) << why;
    EXPECT_EQ(copy.width, 640);
    EXPECT_EQ(copy.height, 480);
    EXPECT_EQ(copy.pixels, pattern);
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), copy.palette));
}

TEST_F(DirectDrawDesktopTest, PointerPositionsBecomeFramePixels) {
    auto display = MakeRefused();
    const int32_t screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int32_t screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The corner may lie in a bar, where the position clamps to the frame's edge. On a 1920 x 1080
    // screen the picture covers columns 240 to 1679, so 1919 becomes 639.
    int32_t x = screenWidth - 1;
    int32_t y = screenHeight - 1;
    display->ClientToFrame(&x, &y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);
    x = screenWidth / 2;
    y = screenHeight / 2;
    display->ClientToFrame(&x, &y);
    // One pixel of slack for the rounding in halving the screen and in scaling back to the frame.
    EXPECT_NEAR(x, 320, 1);
    EXPECT_NEAR(y, 240, 1);
}

TEST_F(DirectDrawDesktopTest, ReportSaysWhichWayAndWhyWhenAsked) {
    for (const char* value : {"1", "0"}) {
        SCOPED_TRACE(std::string("DEMO_PRESENT_REPORT=") + value);
        paintedDisplay = nullptr;  // the last pass's display is gone
        // Each pass starts from a fresh platform, which also forgets the window class, so it is
        // registered again before a window is made.
        TestResetPlatform();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = ForwardingProcedure;
        windowClass.lpszClassName = TestWindowClass;
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        // Set before the display is made, because the report is written during construction: the
        // capture ends right after it.
        setenv("DEMO_PRESENT_REPORT", value, 1);
        testing::internal::CaptureStderr();
        auto display = MakeRefused();
        const std::string said = testing::internal::GetCapturedStderr();
        // Cleared at once so that the setting does not reach later tests in the same process.
        unsetenv("DEMO_PRESENT_REPORT");
        // The layer says how its own window presents; this line is the display's.
        const std::string ours = "demo-ddraw: the frame is shown through GDI";
        // "0" counts as not asked, although the variable is set.
        if (value[0] == '0') {
            EXPECT_EQ(said.find(ours), std::string::npos) << said;
            continue;
        }
        // Built from the display's own rectangle and reason, so the report has to agree with what
        // the display really uses.
        const ScreenRectangle& shown = display->desktopPicture.Shown();
        const std::string line = ours + " on the desktop's " +
                                 std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                                 std::to_string(GetSystemMetrics(SM_CYSCREEN)) + " screen, scaled to " +
                                 std::to_string(shown.w) + "x" + std::to_string(shown.h) + " at (" +
                                 std::to_string(shown.x) + ", " + std::to_string(shown.y) +
                                 "): " + display->desktopReason + "\n";
        EXPECT_NE(said.find(line), std::string::npos) << said;
    }
}

}  // namespace
