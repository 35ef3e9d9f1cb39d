// The scaling options of the programs built for Windows, under Wine on an X
// server: demo-gdi's --scale 2 (each frame pixel a 2 x 2 block, the block of
// animations under the pointer, so the pointer's positions are divided by
// the scale before the scene sees them), demo-ddraw's --window (a captioned
// window of 640 x 480 in place of the screen) and --integer on a 1920 x 1080
// screen (the frame at twice its size, 1280 x 960 in the middle, black
// around, crisp).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/program_window_checks.h"
#include "tests/e2e/scaled_picture.h"
#include "tests/e2e/x_session.h"
#include "tests/windows/wine_session.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace {

const Program Gdi[] = {
    {"demo-gdi", DEMO_WINDOWS_GDI, 1024, 768, 480, 272, false, {{245, 170}, {173, 170}}},
};
const Program DirectDraw[] = {
    {"demo-ddraw", DEMO_WINDOWS_DDRAW, 1920, 1080, 640, 480, true, {{400, 250}}},
};

// The decorations the window asks of a window manager (the Motif hints that
// Wine sets from the window's style); -1 when it sets none.
long Decorations(const XServer& server, WindowId window) {
    Display* display = XOpenDisplay(server.display.c_str());
    if (display == nullptr) return -1;
    const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", True);
    long decorations = -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // flags, functions, decorations, input mode, status; flag 2: decorations given.
    if (hints != None &&
        XGetWindowProperty(display, window, hints, 0, 5, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count >= 3) {
        const long* fields = reinterpret_cast<const long*>(data);
        if (fields[0] & 2) decorations = fields[2];
    }
    if (data) XFree(data);
    XCloseDisplay(display);
    return decorations;
}

SuiteFiles suiteFiles;
SceneData sceneData;

::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new WineSuite(suiteFiles, sceneData));

class WineScaleTest : public ScaledPictureTest<WineProgram> {
protected:
    WineScaleTest() : ScaledPictureTest<WineProgram>(suiteFiles, sceneData, WineLimits) {}

    // The program started with options and its window once the scene runs,
    // expected to be width x height.
    void Start(const std::vector<std::string>& options, int32_t width, int32_t height,
               SceneWindow& window) {
        Launch("", options);
        std::string reason;
        ASSERT_TRUE(WaitForScene(window, reason)) << reason;
        ASSERT_EQ(window.geometry.width, width) << "client area width";
        ASSERT_EQ(window.geometry.height, height) << "client area height";
    }

    void EndWithEscape() {
        ASSERT_TRUE(Xdotool(server, {"key", "Escape"}));
        ExpectCleanEndAfter(Clock::now(), "ESC");
    }
};

class WineGdiScaleTest : public ForEachProgram<WineScaleTest> {};
class WineDirectDrawScaleTest : public ForEachProgram<WineScaleTest> {};

TEST_P(WineGdiScaleTest, ScaleTwoShowsEachFramePixelAsABlockAndTheBlockUnderThePointer) {
    SceneWindow window;
    ASSERT_NO_FATAL_FAILURE(Start({"--scale", "2"}, 960, 544, window));
    ExpectSteadySceneAndBlock(ShowScaled(window, {{0, 0, 960, 544}, 2}));
    EndWithEscape();
}

TEST_P(WineDirectDrawScaleTest, WindowIsCaptionedAndShowsTheFrameOneToOne) {
    SceneWindow window;
    ASSERT_NO_FATAL_FAILURE(Start({"--window"}, 640, 480, window));
    // A captioned window: it asks for a title bar (Motif's decoration bit
    // 8), where the full screen's popup asks for no decorations at all.
    const long decorations = Decorations(server, window.id);
    EXPECT_TRUE(decorations > 0 && (decorations & 8) != 0) << "decorations " << decorations;
    ExpectSteadySceneAndBlock(ShowScaled(window, {{0, 0, 640, 480}, 1}));
    EndWithEscape();
}

TEST_P(WineDirectDrawScaleTest, IntegerShowsTheFrameAtTwiceItsSizeCentredInBlack) {
    SceneWindow window;
    ASSERT_NO_FATAL_FAILURE(Start({"--integer"}, 1920, 1080, window));
    ExpectSteadySceneAndBlock(ShowScaled(window, {{320, 60, 1280, 960}, 2}));
    EndWithEscape();
}

INSTANTIATE_TEST_SUITE_P(Scaled, WineGdiScaleTest, ::testing::ValuesIn(Gdi), ProgramName);
INSTANTIATE_TEST_SUITE_P(Scaled, WineDirectDrawScaleTest, ::testing::ValuesIn(DirectDraw),
                         ProgramName);

}  // namespace
