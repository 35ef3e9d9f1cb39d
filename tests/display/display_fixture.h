#pragma once
// A fresh layer per test with a window class registered as the shell registers
// the program's; WM_PAINT goes to the display under test, as the shell's
// window procedure sends it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "display/window_settings.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "render/display.h"
#include "render/frame_overlay.h"
#include "render/span_display.h"

inline Display* paintedDisplay = nullptr;

// The class the fixture registers, which the displays under test are handed.
inline constexpr const char* TestWindowClass = "display-test-class";

inline WindowSettings TestWindowSettings(const char* title = "display test") {
    WindowSettings settings;
    settings.title = title;
    settings.windowClass = TestWindowClass;
    return settings;
}

inline LRESULT ForwardingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        if (paintedDisplay) paintedDisplay->Paint();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestResetPlatform();
        TestRecordFrames(FrameRecording::On);
        paintedDisplay = nullptr;
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = ForwardingProcedure;
        windowClass.lpszClassName = TestWindowClass;
        ASSERT_NE(RegisterClassA(&windowClass), 0);
    }
    void TearDown() override {
        paintedDisplay = nullptr;
        TestResetPlatform();
    }
};

// A picture where neighbouring pixels differ and rows are not shifted copies
// of each other, so a skew or an offset shows.
inline std::vector<uint8_t> Pattern(int32_t width, int32_t height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            pixels[size_t(y) * size_t(width) + size_t(x)] = static_cast<uint8_t>((x * 7 + y * y) % 251);
        }
    }
    return pixels;
}

// 256 distinct colours; entry i = (i, 255 - i, i * 3).
inline std::vector<uint8_t> DistinctPalette() {
    std::vector<uint8_t> rgb(768);
    for (int i = 0; i < 256; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(i);
        rgb[3 * i + 1] = static_cast<uint8_t>(255 - i);
        rgb[3 * i + 2] = static_cast<uint8_t>(i * 3);
    }
    return rgb;
}

// An overlay as the programs' views are one: it fills the frame with `fill`
// and shows it in a palette of its own, every entry `intensity` grey, or
// leaves the frame and its palette alone while fill is negative.
class FillOverlay : public FrameOverlay {
public:
    const uint8_t* DrawOver(const SpanDisplay& display, uint8_t* frame, int32_t stride,
                            const uint8_t* scenePalette) override {
        (void)scenePalette;
        if (fill < 0) return nullptr;
        for (int32_t y = 0; y < display.height; ++y)
            std::fill_n(frame + ptrdiff_t(y) * stride, display.width, static_cast<uint8_t>(fill));
        std::fill(std::begin(palette), std::end(palette), intensity);
        return palette;
    }

    int fill = -1;
    uint8_t intensity = 0;
    uint8_t palette[768] = {};
};

// The shown frame the display hands out and the one the layer shows are the
// same pixels in the same colours.
inline void ExpectCopyIsShownFrame(const SpanDisplay& display) {
    FrameCopy copy;
    std::string why;
    ASSERT_TRUE(display.CopyShownFrame(&copy, &why)) << why;
    const ShownFrame& shown = TestLastFrame();
    ASSERT_EQ(copy.width, shown.width);
    ASSERT_EQ(copy.height, shown.height);
    EXPECT_EQ(copy.pixels, shown.pixels);
    EXPECT_TRUE(std::equal(shown.palette.begin(), shown.palette.end(), copy.palette));
}
