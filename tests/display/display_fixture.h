#pragma once
// A fresh layer per test with a window class registered as the shell registers
// the program's; WM_PAINT goes to the display under test, as the shell's
// window procedure sends it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/window_settings.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "render/display.h"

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
