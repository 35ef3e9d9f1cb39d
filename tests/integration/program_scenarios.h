#pragma once
// The scenarios both programs must pass, run on the program the including test
// file links (see program_run.h).

#include "tests/integration/program_run.h"

namespace {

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
    bool startedWhileInactive = false;
    run.EveryPass([&](int64_t pass) {
        // Another program has the focus from the first pass on, until pass 40.
        if (pass == 1) TestFocus(ProgramRun::Window(), FocusChange::Lost);
        if (pass > 1 && pass <= 40) startedWhileInactive |= active != 0 || demoState.state != FrameState::Start;
        if (pass == 40) TestFocus(ProgramRun::Window(), FocusChange::Gained);
    });
    PressEscapeAfter(run, 2);
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    EXPECT_FALSE(startedWhileInactive);
    EXPECT_EQ(run.runFrames, 3);
    EXPECT_GT(run.passes, 40);
}

TEST(ProgramTest, ArrowKeysAndPointerChangeTheFrameAsTheSceneSays) {
    ProgramRun run;
    run.AfterFrame(1, [] { ProgramRun::PointerAtFramePoint(PointerX, PointerY); });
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

TEST(ProgramTest, DeactivationStopsFramesAndReactivationResumesThem) {
    constexpr int64_t InactivePasses = 30;
    ProgramRun run;
    HoldKey(run, VK_LEFT, 2, 10);
    bool deactivating = false;
    DemoState atDeactivation{};
    int64_t framesAtDeactivation = 0;
    int64_t lostAtPass = 0;
    bool changedWhileInactive = false;
    run.AfterFrame(4, [&] {
        TestFocus(ProgramRun::Window(), FocusChange::Lost);
        atDeactivation = demoState;
        framesAtDeactivation = run.runFrames;
        deactivating = true;
    });
    run.EveryPass([&](int64_t pass) {
        if (!deactivating) return;
        if (lostAtPass == 0) {
            lostAtPass = pass;  // this pass's pump takes the focus away
            return;
        }
        changedWhileInactive |= active != 0 || run.runFrames != framesAtDeactivation ||
                                demoState.viewX != atDeactivation.viewX ||
                                demoState.sweep != atDeactivation.sweep ||
                                demoState.animFrame != atDeactivation.animFrame;
        if (pass == lostAtPass + InactivePasses) {
            TestFocus(ProgramRun::Window(), FocusChange::Gained);
            deactivating = false;
        }
    });
    ShownFrame frame10;
    run.AfterFrame(10, [&] { frame10 = run.lastRunFrame; });
    PressEscapeAfter(run, 10);
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    EXPECT_NE(lostAtPass, 0);
    EXPECT_FALSE(deactivating);
    EXPECT_FALSE(changedWhileInactive);
    EXPECT_EQ(run.runFrames, 11);
    // Passes without frames do not count: frame 10 is the scene's tenth.
    ExpectSameFrame(frame10, RenderReference(10, 0, 0, {"left@2-10"}));
}

TEST(ProgramTest, EscapeEndsWithStatusZeroAfterTheStopFrame) {
    ProgramRun run;
    PressEscapeAfter(run, 2);
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    // The frame that saw ESC was still shown; the next call released the scene.
    EXPECT_EQ(run.runFrames, 3);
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
