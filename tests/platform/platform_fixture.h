#pragma once
// A fresh layer per test, one registered class whose window procedure records
// every message it receives, and helpers to make windows of it.

#include <gtest/gtest.h>

#include <vector>

#include "platform/ddraw.h"
#include "platform/testing.h"
#include "platform/win32.h"

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What the recording procedure saw, and how it answers paint and destroy.
struct RecordingProcedure {
    static std::vector<Received> received;
    static bool validateOnPaint;   // WM_PAINT: BeginPaint and EndPaint
    static int quitCodeOnDestroy;  // WM_DESTROY: PostQuitMessage(this)

    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        received.push_back(Received{window, message, wParam, lParam});
        if (message == WM_PAINT && validateOnPaint) {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        if (message == WM_DESTROY) {
            PostQuitMessage(quitCodeOnDestroy);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    static int Count(UINT message) {
        int count = 0;
        for (const Received& r : received) count += r.message == message ? 1 : 0;
        return count;
    }
};

inline std::vector<Received> RecordingProcedure::received;
inline bool RecordingProcedure::validateOnPaint = true;
inline int RecordingProcedure::quitCodeOnDestroy = 0;

constexpr const char* TestClassName = "platformTest";

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestResetPlatform();
        TestRecordFrames(FrameRecording::On);
        RecordingProcedure::received.clear();
        RecordingProcedure::validateOnPaint = true;
        RecordingProcedure::quitCodeOnDestroy = 0;
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = RecordingProcedure::Procedure;
        windowClass.lpszClassName = TestClassName;
        ASSERT_NE(RegisterClassA(&windowClass), 0) << GetLastPlatformError();
    }
    void TearDown() override { TestResetPlatform(); }

    // A captioned window whose client area is width x height, shown.
    static HWND MakeCaptionedWindow(int width, int height) {
        RECT outer{0, 0, width, height};
        AdjustWindowRectEx(&outer, WS_CAPTION, FALSE, 0);
        HWND window = CreateWindowExA(0, TestClassName, "test", WS_CAPTION | WS_SYSMENU |
                                      WS_MINIMIZEBOX, CW_USEDEFAULT, CW_USEDEFAULT,
                                      outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                      nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr) << GetLastPlatformError();
        if (window) ShowWindow(window, SW_RESTORE);
        return window;
    }

    // Fetches and dispatches every waiting message; the messages fetched.
    static std::vector<MSG> DrainQueue() {
        std::vector<MSG> fetched;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            GetMessageA(&message, nullptr, 0, 0);
            fetched.push_back(message);
            DispatchMessageA(&message);
            if (fetched.size() > 100) break;  // a message that never goes away
        }
        return fetched;
    }
};
