// The headless run: what it installs and puts back, its frames against the
// frame driver's own steps, and the end that releases the scene.

#include "app/headless_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/devices.h"
#include "app/frame_driver.h"
#include "tests/app/scene_fixture.h"

namespace {

using scene_fixture::SceneRecipe;
using scene_fixture::ScratchDirectory;

constexpr int32_t W = 40;
constexpr int32_t H = 30;

class NoInput : public InputDevice {
public:
    int32_t Query(int32_t) override { return 0; }
};

// A run reads the directory it is given, and its end puts back the devices
// and the directory it found and leaves nothing of the scene loaded.
TEST(HeadlessRunTest, InstallsReadsTheDirectoryAndPutsBack) {
    ScratchDirectory data;
    scene_fixture::WriteScene(data, SceneRecipe{});
    MemoryDisplay outerScreen(W, H);
    NoInput outerInput;
    display = &outerScreen;
    input = &outerInput;
    dataDirectory = "/somewhere/else";
    {
        MemoryDisplay screen(W, H);
        HeadlessRun run(data.Path(), screen);
        EXPECT_EQ(display, &screen);
        EXPECT_EQ(input, &run.user);
        EXPECT_EQ(dataDirectory, data.Path());
        EXPECT_EQ(demoState.state, FrameState::Start);
        EXPECT_EQ(running, 1);
        ASSERT_TRUE(run.Load()) << loadFailure;
        EXPECT_TRUE(run.Frame());
        EXPECT_EQ(screen.presentCount, 1);
        EXPECT_EQ(outerScreen.presentCount, 0);
    }
    EXPECT_EQ(display, &outerScreen);
    EXPECT_EQ(input, &outerInput);
    EXPECT_EQ(dataDirectory, "/somewhere/else");
    EXPECT_EQ(demoState.state, FrameState::Stop);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(demoState.scroller, nullptr);
    EXPECT_EQ(demoState.tileMap, nullptr);
    display = nullptr;
    input = nullptr;
    dataDirectory.clear();
}

// The user's fields reach the frame driver: a run with the pointer and keys
// set shows what the frame driver shows for the same input device, and ESC
// ends the run after its own frame.
TEST(HeadlessRunTest, UserDrivesTheSceneAndEscapeEndsIt) {
    ScratchDirectory data;
    scene_fixture::WriteScene(data, SceneRecipe{});
    MemoryDisplay moved(W, H);
    std::vector<uint8_t> movedFrame;
    {
        HeadlessRun run(data.Path(), moved);
        ASSERT_TRUE(run.Load()) << loadFailure;
        const int32_t startX = demoState.viewX;
        run.user.keys = {false, true, false, true};
        run.user.pointerX = 17;
        run.user.pointerY = 4;
        ASSERT_TRUE(run.Frame());
        EXPECT_EQ(demoState.viewX, startX + 3);
        movedFrame.assign(moved.frame, moved.frame + W * H);
        run.user.escapePressed = true;
        EXPECT_TRUE(run.Frame());
        EXPECT_EQ(demoState.state, FrameState::Stop);
        EXPECT_FALSE(run.Frame());
        EXPECT_EQ(moved.presentCount, 2);
    }

    scene_fixture::ScriptedInput keys;
    keys.Set(KeyRight, scene_fixture::Held);
    keys.Set(KeyDown, scene_fixture::Held);
    keys.Set(MouseX, 17);
    keys.Set(MouseY, 4);
    MemoryDisplay scripted(W, H);
    HeadlessRun run(data.Path(), scripted, &keys);
    ASSERT_TRUE(run.Load()) << loadFailure;
    ASSERT_TRUE(run.Frame());
    EXPECT_EQ(std::memcmp(scripted.frame, movedFrame.data(), movedFrame.size()), 0);
    EXPECT_EQ(std::memcmp(scripted.palette, moved.palette, sizeof moved.palette), 0);
}

// A directory without the data set: the load fails with the frame driver's
// line naming that directory, and no frame is composed.
TEST(HeadlessRunTest, LoadFailureNamesTheDirectory) {
    ScratchDirectory empty;
    MemoryDisplay screen(W, H);
    HeadlessRun run(empty.Path(), screen);
    EXPECT_FALSE(run.Load());
    EXPECT_EQ(loadFailure, "cannot load \"veltor.bmp\": no such file in " + empty.Path() +
                               " (make one with: demo-assets make DIR)");
    EXPECT_FALSE(run.Frame());
    EXPECT_EQ(screen.presentCount, 0);
}

}  // namespace
