#pragma once
// The scenarios both programs must pass, run on the program the including test
// file links (see program_run.h).

#include <chrono>
#include <set>
#include <thread>

#include "tests/integration/program_run.h"

namespace {

// The frame point the pointer is put on; the including file says which window
// pixel reaches the program as it (PointerWindowX, PointerWindowY).
constexpr int32_t PointerX = 300;
constexpr int32_t PointerY = 200;

// Holds a key from run frame `from` to run frame `to`, both included.
void HoldKey(ProgramRun& run, int virtualKey, int64_t from, int64_t to) {
    run.AfterFrame(from - 1, [virtualKey] { TestKey(virtualKey, KeyAction::Press); });
    run.AfterFrame(to, [virtualKey] { TestKey(virtualKey, KeyAction::Release); });
}

void PressEscapeAfter(ProgramRun& run, int64_t frame) {
    run.AfterFrame(frame, [] { TestKey(VK_ESCAPE, KeyAction::Press); });
}

TEST(ProgramTest, NoFrameRunsBeforeActivation) {
    ProgramRun run;
    bool ranWhileInactive = false;
    int64_t passesWhileInactive = 0;
    // Another program has the focus from the first pass on; an exposure comes,
    // then the focus.
    run.EveryPass([&](int64_t pass) {
        if (pass == 1) TestFocus(ProgramRun::Window(), FocusChange::Lost);
        if (pass > 1 && run.waits < 2) {
            ++passesWhileInactive;
            ranWhileInactive |= active != 0 || demoState.state != FrameState::Start;
        }
    });
    run.EveryWait([&](int64_t wait) {
        ranWhileInactive |= active != 0 || demoState.state != FrameState::Start;
        if (wait == 1) TestExpose(ProgramRun::Window());
        if (wait == 2) TestFocus(ProgramRun::Window(), FocusChange::Gained);
    });
    PressEscapeAfter(run, 2);
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    EXPECT_FALSE(ranWhileInactive);
    EXPECT_GE(passesWhileInactive, 1) << "the exposure was not handled while inactive";
    EXPECT_EQ(run.waits, 2);
    EXPECT_EQ(run.runFrames, 3);
}

TEST(ProgramTest, ArrowKeysAndPointerChangeTheFrameAsTheSceneSays) {
    ProgramRun run;
    run.AfterFrame(1, [] {
        int32_t width = 0;
        int32_t height = 0;
        ASSERT_TRUE(TestClientSize(ProgramRun::Window(), &width, &height));
        ASSERT_EQ(width, ProgramClientWidth);
        ASSERT_EQ(height, ProgramClientHeight);
        TestMovePointer(ProgramRun::Window(), PointerWindowX, PointerWindowY);
    });
    HoldKey(run, VK_RIGHT, 3, 9);
    HoldKey(run, VK_DOWN, 5, 6);
    HoldKey(run, VK_UP, 11, 11);
    ShownFrame frame12;
    run.AfterFrame(12, [&] { frame12 = run.lastRunFrame; });
    PressEscapeAfter(run, 12);
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    EXPECT_EQ(run.runFrames, 13);
    ExpectSameFrame(frame12, RenderReference(12, PointerX, PointerY,
                                             {"right@3-9", "down@5-6", "up@11-11"}));
}

// F2 after frames 2 to 6: frames 3 to 7 show the spans, priority, writes
// and ring views and the picture again, each as `demo-assets render --view`
// makes it of the same frame (the spans and priority views 1:1, the others
// fitted into the frame).
TEST(ProgramTest, F2StepsThroughTheViewsAndBackToThePicture) {
    ProgramRun run;
    std::map<int64_t, ShownFrame> shown;
    for (int64_t frame = 2; frame <= 7; ++frame) {
        run.AfterFrame(frame, [&run, &shown, frame] {
            shown[frame] = run.lastRunFrame;
            if (frame < 7) TestKey(VK_F2, KeyAction::Press);
        });
    }
    PressEscapeAfter(run, 7);
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    ASSERT_EQ(shown.size(), 6u);

    ExpectSameFrame(shown[2], RenderReference(2, 0, 0, {}));
    ExpectSameFrame(shown[3], RenderReference(3, 0, 0, {}, "spans"));
    ExpectSameFrame(shown[4], RenderReference(4, 0, 0, {}, "priority"));
    ExpectSameFrame(shown[7], RenderReference(7, 0, 0, {}));

    // Writes: ResolveRows's half (all 1) and the painter's (1 and more),
    // each half the frame's width, in the writes view's palette.
    const ReferenceFrame writes = RenderReference(5, 0, 0, {}, "writes");
    EXPECT_TRUE(shown[5].palette == writes.palette);
    const std::vector<uint8_t>& fitted = shown[5].pixels;
    const int32_t middle = ProgramFrameHeight / 2;
    const uint8_t* row = fitted.data() + static_cast<size_t>(middle) * ProgramFrameWidth;
    const std::set<uint8_t> left(row, row + ProgramFrameWidth / 2);
    const std::set<uint8_t> right(row + ProgramFrameWidth / 2, row + ProgramFrameWidth);
    EXPECT_EQ(left, std::set<uint8_t>{1});
    EXPECT_EQ(right.count(0), 0u);
    uint8_t mostPainted = 0;
    for (int32_t y = 0; y < ProgramFrameHeight; ++y)
        for (int32_t x = ProgramFrameWidth / 2; x < ProgramFrameWidth; ++x)
            mostPainted = std::max(mostPainted, fitted[static_cast<size_t>(y) * ProgramFrameWidth + x]);
    EXPECT_GE(mostPainted, 2);

    // Ring: the scene's palette, and the ring's pixels, not the frame's.
    const ReferenceFrame picture = RenderReference(6, 0, 0, {});
    EXPECT_TRUE(shown[6].palette == picture.palette);
    EXPECT_FALSE(shown[6].pixels == picture.pixels);
}

// Half a second without the focus and without any event: the loop sleeps
// instead of turning, and the scene goes on from where it stopped.
TEST(ProgramTest, InactiveLoopWaitsAndReactivationResumesTheScene) {
    constexpr std::chrono::milliseconds Absence(500);
    // The pass that takes the focus away waits; the returning focus ends the
    // wait and the next pass takes it. A few more allow for stray events.
    constexpr int64_t MostInactivePasses = 5;
    ProgramRun run;
    HoldKey(run, VK_LEFT, 2, 10);
    std::thread focusReturns;
    bool deactivated = false;
    bool reactivated = false;
    DemoState atDeactivation{};
    int64_t framesAtDeactivation = 0;
    int64_t inactivePasses = 0;
    bool changedWhileInactive = false;
    run.AfterFrame(4, [&] {
        const HWND window = ProgramRun::Window();
        TestFocus(window, FocusChange::Lost);
        atDeactivation = demoState;
        framesAtDeactivation = run.runFrames;
        deactivated = true;
        focusReturns = std::thread([window, Absence] {
            std::this_thread::sleep_for(Absence);
            TestFocus(window, FocusChange::Gained);
        });
    });
    // Passes that begin inactive: from the one after the loss was pumped to
    // the one that pumps the gain.
    run.EveryPass([&](int64_t) {
        if (!deactivated || reactivated || active != 0) return;
        ++inactivePasses;
        changedWhileInactive |= run.runFrames != framesAtDeactivation ||
                                demoState.viewX != atDeactivation.viewX ||
                                demoState.sweep != atDeactivation.sweep ||
                                demoState.animFrame != atDeactivation.animFrame;
    });
    run.AfterFrame(5, [&] { reactivated = true; });
    ShownFrame frame10;
    run.AfterFrame(10, [&] { frame10 = run.lastRunFrame; });
    PressEscapeAfter(run, 10);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    if (focusReturns.joinable()) focusReturns.join();
    ASSERT_TRUE(deactivated);
    EXPECT_GE(took.count(), Absence.count()) << "the scene went on before the focus came back";
    EXPECT_GE(inactivePasses, 1);
    EXPECT_LE(inactivePasses, MostInactivePasses) << "the loop turns while inactive";
    EXPECT_GE(run.waits, 1);
    EXPECT_FALSE(changedWhileInactive);
    EXPECT_EQ(run.runFrames, 11);
    // Passes without frames do not count: frame 10 is the scene's tenth.
    ExpectSameFrame(frame10, RenderReference(10, 0, 0, {"left@2-10"}));
}

// While it waits the program still ends on a close request or on SDL's quit.
TEST(ProgramTest, InactiveProgramEndsOnACloseOrQuitRequest) {
    const struct {
        const char* name;
        void (*request)();
    } requests[] = {
        {"close", [] { TestRequestClose(ProgramRun::Window()); }},
        {"quit", [] { TestRequestQuit(); }},
    };
    for (const auto& request : requests) {
        ProgramRun run;
        run.AfterFrame(3, [] { TestFocus(ProgramRun::Window(), FocusChange::Lost); });
        run.EveryWait([&](int64_t wait) {
            if (wait == 1) request.request();
        });
        EXPECT_EQ(run.RunWinMain(DataSet()), 0) << request.name;
        EXPECT_GE(run.waits, 1) << request.name;
        EXPECT_EQ(run.runFrames, 3) << request.name;
        EXPECT_EQ(demoState.state, FrameState::Run) << request.name;
        EXPECT_EQ(display, nullptr) << request.name;
    }
}

TEST(ProgramTest, EscapeEndsWithStatusZeroAfterTheStopFrame) {
    ProgramRun run;
    PressEscapeAfter(run, 2);
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    // The frame that saw ESC was still shown; the next call released the scene.
    EXPECT_EQ(run.runFrames, 3);
    EXPECT_EQ(run.waits, 0) << "the loop waited while active";
    EXPECT_EQ(demoState.state, FrameState::Stop);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(demoState.scroller, nullptr);
    EXPECT_EQ(display, nullptr);
    EXPECT_EQ(input, nullptr);
}

TEST(ProgramTest, CloseRequestEndsWithStatusZero) {
    ProgramRun run;
    run.AfterFrame(3, [] { TestRequestClose(ProgramRun::Window()); });
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    // Ended by the quit message, not by the scene's Stop step.
    EXPECT_EQ(demoState.state, FrameState::Run);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(display, nullptr);
}

TEST(ProgramTest, MissingDataFileEndsWithStatusOneAndTheReason) {
    const std::string directory = DataSetWithout("tile.bin");
    const ChildResult result = RunChild(directory, "dummy", 0);
    EXPECT_EQ(result.status, 1);
    const std::string expected =
        std::string(programName) + ": cannot load \"tile.bin\": no such file in " + directory;
    EXPECT_EQ(result.standardError.rfind(expected, 0), 0u) << result.standardError;
    EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1)
        << result.standardError;
}

TEST(ProgramTest, NoDisplayEndsWithStatusOneAndSdlsReason) {
    const ChildResult result = RunChild(DataSet(), "noSuchDriver", 0);
    EXPECT_EQ(result.status, 1);
    const std::string expected = std::string(programName) + ": cannot open the display: ";
    EXPECT_EQ(result.standardError.rfind(expected, 0), 0u) << result.standardError;
    EXPECT_NE(result.standardError.find("noSuchDriver"), std::string::npos)
        << result.standardError;
    EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1);
}

// SDL turns SIGTERM into its quit event, which closes the window.
TEST(ProgramTest, TerminationSignalEndsWithStatusZero) {
    const ChildResult result = RunChild(DataSet(), "dummy", 1500);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.standardError, "");
}

}  // namespace
