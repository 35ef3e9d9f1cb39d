// The programs' views over a loaded scene on the in-memory display, as F2
// steps them: each is shown in place of the picture, frames with a view on
// touch no heap, and back at the picture the display is as it was.

#include "app/live_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/frame_driver.h"
#include "app/headless_run.h"
#include "tests/app/scene_fixture.h"
#include "tests/support/allocation_count.h"

namespace {

constexpr int32_t W = 40;
constexpr int32_t H = 30;

// No key held, the pointer at the corner: input that allocates nothing.
class QuietInput : public InputDevice {
public:
    int32_t Query(int32_t code) override {
        (void)code;
        return 0;
    }
};

class LiveViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_fixture::WriteScene(directory, scene_fixture::SceneRecipe{});
        screen = std::make_unique<MemoryDisplay>(W, H);
        run = std::make_unique<HeadlessRun>(directory.Path(), *screen, &quiet);
    }
    void TearDown() override {
        run.reset();
        ResetLiveView();
    }

    // The frame the draws composed, resolved once more from the span lists.
    std::vector<uint8_t> Composed() const {
        std::vector<uint8_t> picture(static_cast<size_t>(W) * H);
        screen->ResolveRows(picture.data(), W);
        return picture;
    }
    std::vector<uint8_t> Shown() const { return {screen->frame, screen->frame + W * H}; }

    scene_fixture::ScratchDirectory directory;
    QuietInput quiet;
    std::unique_ptr<MemoryDisplay> screen;
    std::unique_ptr<HeadlessRun> run;
};

TEST_F(LiveViewTest, EachViewReplacesThePictureWithoutTouchingTheHeap) {
    RunFrame();
    RunFrame();
    ASSERT_EQ(demoState.state, FrameState::Run);
    // Enough frames for the span pool to reach the scene's size.
    for (int frame = 0; frame < 20; ++frame) RunFrame();
    uint8_t scenePalette[768];
    std::memcpy(scenePalette, screen->palette, sizeof scenePalette);

    const struct {
        FrameView view;
        bool ownPalette;  // the ring marks the scene's own colours
    } steps[] = {{FrameView::Spans, true},
                 {FrameView::Priority, true},
                 {FrameView::Writes, true},
                 {FrameView::Ring, false},
                 {FrameView::Picture, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(FrameViewName(step.view));
        StepLiveView(*screen);
        ASSERT_EQ(liveView.view, step.view);
        const long newsBefore = newCalls;
        const long deletesBefore = deleteCalls;
        for (int frame = 0; frame < 3; ++frame) RunFrame();
        EXPECT_EQ(newCalls - newsBefore, 0);
        EXPECT_EQ(deleteCalls - deletesBefore, 0);
        EXPECT_EQ(Shown() == Composed(), step.view == FrameView::Picture);
        EXPECT_EQ(std::memcmp(screen->palette, scenePalette, sizeof scenePalette) != 0,
                  step.ownPalette);
    }
    EXPECT_EQ(screen->overlay, nullptr);
    EXPECT_EQ(screen->tally, nullptr);
    EXPECT_EQ(liveView.tally, nullptr);
}

}  // namespace
