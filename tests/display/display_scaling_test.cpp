// The displays' own scaling, as the Windows build uses it: demo-gdi's window
// at a whole scale through StretchDIBits, demo-ddraw in a captioned window
// through GDI, and the whole-factor fit of the desktop's picture. Over the
// layer at its own scale of 1, so what the window shows is what the display
// drew.

#include <cstdint>
#include <memory>
#include <vector>

#include "display/ddraw/direct_draw_display.h"
#include "display/gdi/gdi_display.h"
#include "tests/display/display_fixture.h"

namespace {

// Entry i of the red, green, blue palette rgb as the window shows it, 0xAARRGGBB.
uint32_t Colour(const std::vector<uint8_t>& rgb, uint8_t i) {
    return 0xFF000000u | uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 |
           uint32_t{rgb[3 * i + 2]};
}

class DisplayScalingTest : public DisplayTest {
protected:
    template <class ProgramDisplay>
    std::unique_ptr<ProgramDisplay> Make(int32_t width, int32_t height,
                                         const WindowSettings& settings) {
        paintedDisplay = nullptr;
        auto made = std::make_unique<ProgramDisplay>(width, height, settings);
        EXPECT_EQ(made->setupFailure, "");
        paintedDisplay = made.get();
        return made;
    }

    // Presents Pattern(width, height) in DistinctPalette and expects the
    // window to show it at (x, y), each frame pixel a scale x scale block,
    // black elsewhere.
    void ExpectPatternShown(SpanDisplay& display, HWND window, int32_t x, int32_t y,
                            int32_t scale) {
        const std::vector<uint8_t> rgb = DistinctPalette();
        const std::vector<uint8_t> pattern = Pattern(display.width, display.height);
        display.SetPalette(rgb.data());
        display.BeginFrame();
        display.DrawImage(0, 0, pattern.data(), display.width, display.height, 0);
        display.Present();
        int32_t width = 0;
        int32_t height = 0;
        const std::vector<uint32_t> shown = TestReadWindowPixels(window, &width, &height);
        int64_t wrong = 0;
        for (int32_t row = 0; row < height; ++row) {
            for (int32_t column = 0; column < width; ++column) {
                const int32_t fx = column - x;
                const int32_t fy = row - y;
                const bool inside =
                    fx >= 0 && fy >= 0 && fx < display.width * scale && fy < display.height * scale;
                const uint32_t expected =
                    inside ? Colour(rgb, pattern[size_t(fy / scale) * size_t(display.width) +
                                                 size_t(fx / scale)])
                           : 0xFF000000u;
                if (shown[size_t(row) * size_t(width) + size_t(column)] != expected && ++wrong <= 5)
                    ADD_FAILURE() << "window pixel " << column << "," << row;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(DisplayScalingTest, GdiWindowShowsEachFramePixelAsABlockAndDividesThePointer) {
    // The dummy screen's work area, 1024 x 768, holds the window twice over.
    const struct {
        int32_t scale;
        bool scaleToFit;
        int32_t expected;
    } cases[] = {{1, false, 1}, {2, false, 2}, {3, false, 3}, {1, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + (c.scaleToFit ? " to fit" : ""));
        WindowSettings settings = TestWindowSettings();
        settings.scale = c.scale;
        settings.scaleToFit = c.scaleToFit;
        auto display = Make<GdiDisplay>(480, 270, settings);
        int32_t width = 0;
        int32_t height = 0;
        ASSERT_TRUE(TestClientSize(display->window, &width, &height));
        EXPECT_EQ(width, 480 * c.expected);
        EXPECT_EQ(height, 272 * c.expected);
        ExpectPatternShown(*display, display->window, 0, 0, c.expected);
        // The block's last client pixel, and one past the client area.
        int32_t x = 3 * c.expected - 1;
        int32_t y = 5 * c.expected;
        display->ClientToFrame(&x, &y);
        EXPECT_EQ(x, 2);
        EXPECT_EQ(y, 5);
        x = width;
        y = -1;
        display->ClientToFrame(&x, &y);
        EXPECT_EQ(x, c.expected == 1 ? width : 479);  // 1:1 leaves positions as they are
        EXPECT_EQ(y, c.expected == 1 ? -1 : 0);
        EXPECT_EQ(TestLastFrame().width, 480);  // the copy is of the frame
        ExpectCopyIsShownFrame(*display);
    }
}

TEST_F(DisplayScalingTest, DirectDrawInAWindowShowsTheFrameThroughGdiWithoutTheScreen) {
    for (int32_t scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        WindowSettings settings = TestWindowSettings();
        settings.screenUse = ScreenUse::Window;
        settings.scale = scale;
        const LayerCounts before = TestCounts();
        auto display = Make<DirectDrawDisplay>(640, 480, settings);
        EXPECT_EQ(display->directDraw, nullptr);
        EXPECT_EQ(TestCounts().liveDirectDraws, before.liveDirectDraws);
        int32_t width = 0;
        int32_t height = 0;
        ASSERT_TRUE(TestClientSize(display->window, &width, &height));
        EXPECT_EQ(width, 640 * scale);
        EXPECT_EQ(height, 480 * scale);
        ExpectPatternShown(*display, display->window, 0, 0, scale);
        EXPECT_EQ(TestCounts().flips, before.flips);
        int32_t x = 2 * scale;
        int32_t y = 3 * scale + scale - 1;
        display->ClientToFrame(&x, &y);
        EXPECT_EQ(x, 2);
        EXPECT_EQ(y, 3);
    }
}

// --integer on the 1024 x 768 screen that refuses the mode: the frame at 1:1
// in the middle, not stretched to 1024 x 768.
TEST_F(DisplayScalingTest, WholeFactorOnTheDesktopCentresTheFrameAtOneToOne) {
    TestRefuseDisplayModes();
    WindowSettings settings = TestWindowSettings();
    settings.fit = PictureFit::WholeFactor;
    auto display = Make<DirectDrawDisplay>(640, 480, settings);
    ASSERT_FALSE(display->desktopReason.empty());
    ExpectPatternShown(*display, display->window, 192, 144, 1);
    int32_t x = 192 + 10;
    int32_t y = 144 + 20;
    display->ClientToFrame(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

}  // namespace
