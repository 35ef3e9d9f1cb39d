// The frame driver against a recording display and a scripted input: what one
// frame draws, how the view and the counters move, ESC and the state guard.

#include "app/frame_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/app/scene_fixture.h"

namespace {

using scene_fixture::Call;
using scene_fixture::Held;
using scene_fixture::MapPixel;
using scene_fixture::Recorded;
using scene_fixture::SceneRecipe;
using scene_fixture::SceneTest;

constexpr int32_t W = 40;
constexpr int32_t H = 30;
// Calls of one frame: BeginFrame, H map rows, 25 scene draws, Present.
constexpr size_t CallsPerFrame = 1 + H + 25 + 1;

class FrameDriverTest : public SceneTest {
protected:
    void LoadScene(const SceneRecipe& recipe, int32_t width = W, int32_t height = H) {
        recipe_ = recipe;
        WriteScene(recipe);
        Install(width, height);
        StartAndLoad();
        ASSERT_EQ(demoState.state, FrameState::Run) << loadFailure;
    }
    // One run step; returns the calls it made.
    std::vector<Recorded> Frame() {
        const size_t before = screen->calls.size();
        RunFrame();
        return std::vector<Recorded>(screen->calls.begin() + static_cast<long>(before),
                                     screen->calls.end());
    }
    void HoldKeys(std::initializer_list<int32_t> codes, int32_t state = Held) {
        for (int32_t code = KeyEscape; code <= KeyAlt; ++code) keys->Set(code, 0);
        for (int32_t code : codes) keys->Set(code, state);
    }
    void PointerAt(int32_t x, int32_t y) {
        keys->Set(MouseX, x);
        keys->Set(MouseY, y);
    }

    SceneRecipe recipe_;
};

TEST_F(FrameDriverTest, StartOnlyArmsTheLoad) {
    // No data files here: a start step that touched them would fail.
    Install(W, H);
    RunFrame();
    EXPECT_EQ(demoState.state, FrameState::Load);
    EXPECT_TRUE(screen->calls.empty());
    EXPECT_TRUE(keys->queries.empty());
    EXPECT_EQ(running, 1);
}

TEST_F(FrameDriverTest, LoadSetsThePaletteOnceAndDrawsNothing) {
    LoadScene(SceneRecipe{});
    ASSERT_EQ(screen->calls.size(), 1u);
    EXPECT_EQ(screen->calls[0].call, Call::SetPalette);
    const std::vector<uint8_t> palette = scene_fixture::PaletteBytes();
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), screen->palette));
    EXPECT_EQ(screen->presentCount, 0);
    EXPECT_TRUE(keys->queries.empty());
    EXPECT_EQ(demoState.mapPixelWidth, 56);
    EXPECT_EQ(demoState.mapPixelHeight, 48);
    EXPECT_TRUE(loadFailure.empty());
}

TEST_F(FrameDriverTest, FirstFrameDrawsTheSceneInOrder) {
    LoadScene(SceneRecipe{});
    PointerAt(0, 0);
    const std::vector<Recorded> calls = Frame();

    EXPECT_EQ(keys->queries,
              (std::vector<int32_t>{MouseX, MouseY, KeyLeft, KeyRight, KeyUp, KeyDown, KeyEscape}));
    ASSERT_EQ(calls.size(), CallsPerFrame);
    EXPECT_EQ(calls.front().call, Call::BeginFrame);
    EXPECT_EQ(calls.back().call, Call::Present);
    EXPECT_EQ(demoState.animFrame, 1);
    EXPECT_EQ(demoState.sweep, 1);

    // The rows are the scroller's own row pointers for the centred view; a
    // second ScrollTo to the same place only rewinds the row sequence.
    EXPECT_EQ(demoState.viewX, 8);
    EXPECT_EQ(demoState.viewY, 9);
    demoState.scroller->ScrollTo(8, 9);
    for (int32_t r = 0; r < H; ++r) {
        const Recorded& row = calls[1 + r];
        SCOPED_TRACE(r);
        EXPECT_EQ(row.call, Call::DrawImage);
        EXPECT_EQ(row.x, 0);
        EXPECT_EQ(row.y, r);
        EXPECT_EQ(row.width, W);
        EXPECT_EQ(row.height, 1);
        EXPECT_EQ(row.priority, 0);
        EXPECT_EQ(row.source, demoState.scroller->TakeViewRow());
    }

    struct Expected {
        Call call;
        int32_t x, y;
        const void* source;
        int8_t priority;
    };
    // Sprite 13 wide (half 6), corner 7 x 9, fold 1.
    std::vector<Expected> expected = {
        {Call::DrawSprite, 1 - 6, 0, demoState.mirroredSprite, 100},
        {Call::DrawSprite, 40 - 6 - 1, 0, demoState.plainSprite, 1},
        {Call::DrawSprite, 40 - 7 - 5, 30 - 9 - 5, demoState.cornerSprite, 127},
        {Call::DrawImage, 50, 50, demoState.rawFrames->frames[1], 50},
    };
    for (int32_t k = 0; k < 7; ++k) {
        for (int32_t j = 0; j < 3; ++j) {
            expected.push_back({Call::DrawSprite, -205 + 60 * k, -100 + 70 * j,
                                demoState.frameSprites[1], static_cast<int8_t>(47 + k)});
        }
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        const Recorded& got = calls[1 + H + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(got.call, expected[i].call);
        EXPECT_EQ(got.x, expected[i].x);
        EXPECT_EQ(got.y, expected[i].y);
        EXPECT_EQ(got.source, expected[i].source);
        EXPECT_EQ(got.priority, expected[i].priority);
    }
    EXPECT_EQ(calls[1 + H + 3].width, 51);
    EXPECT_EQ(calls[1 + H + 3].height, 62);

    // The presented frame shows the map where no sprite lies: the block's
    // columns 3 and 4 leave x 26 to 34 free, the corner sprite starts at 28.
    EXPECT_EQ(screen->At(26, H - 1), MapPixel(recipe_, 8 + 26, 9 + H - 1));
    EXPECT_EQ(screen->presentCount, 1);
}

TEST_F(FrameDriverTest, StartViewIsCentredWithTruncation) {
    struct Case {
        int16_t mapWidth, mapHeight;  // in 1-pixel tiles
        int32_t viewX, viewY;
    };
    const Case cases[] = {
        {W + 101, H + 100, 50, 50},
        {W + 100, H + 101, 50, 50},
        {W + 2, H + 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapWidth);
        SceneRecipe recipe;
        recipe.widthShift = 0;
        recipe.heightShift = 0;
        recipe.mapWidth = c.mapWidth;
        recipe.mapHeight = c.mapHeight;
        LoadScene(recipe);
        EXPECT_EQ(demoState.viewX, c.viewX);
        EXPECT_EQ(demoState.viewY, c.viewY);
        // Back to the program's start for the next case.
        demoState.state = FrameState::Stop;
        RunFrame();
        TearDown();
        SetUp();
    }
}

TEST_F(FrameDriverTest, ArrowKeysMoveTheViewWithinOneTileOfTheEdge) {
    // 4-pixel tiles, map 56 x 48 pixels on a 40 x 30 screen: viewX in [4, 12]
    // starting at 8, viewY in [4, 14] starting at 9.
    LoadScene(SceneRecipe{});
    PointerAt(60000, 60000);  // the block off screen, so the map shows at the edges
    struct Step {
        std::initializer_list<int32_t> keys;
        int32_t state;
        int32_t viewX, viewY;
    };
    const Step steps[] = {
        {{KeyRight}, Held, 11, 9},
        {{KeyRight}, Held, 12, 9},  // the last step is 1 pixel
        {{KeyRight}, 1, 12, 9},     // a press since the last query counts as well
        {{KeyLeft}, Held, 9, 9},
        {{KeyLeft}, Held, 6, 9},
        {{KeyLeft}, Held, 4, 9},  // the last step is 2 pixels
        {{KeyLeft}, Held, 4, 9},
        {{KeyLeft, KeyRight}, Held, 7, 9},  // LEFT clamps to 4 first, RIGHT adds 3
        {{KeyLeft, KeyRight}, Held, 7, 9},
        {{}, 0, 7, 9},
        {{KeyDown}, Held, 7, 12},
        {{KeyDown}, Held, 7, 14},  // 2 pixels
        {{KeyDown}, Held, 7, 14},
        {{KeyUp}, Held, 7, 11},
        {{KeyUp}, Held, 7, 8},
        {{KeyUp}, Held, 7, 5},
        {{KeyUp}, Held, 7, 4},  // 1 pixel
        {{KeyUp, KeyDown}, Held, 7, 7},
        {{KeyUp, KeyDown}, Held, 7, 7},
        {{KeyRight, KeyDown}, Held, 10, 10},
        {{KeyLeft, KeyUp}, Held, 7, 7},
    };
    int frame = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(++frame);
        HoldKeys(step.keys, step.state);
        Frame();
        EXPECT_EQ(demoState.viewX, step.viewX);
        EXPECT_EQ(demoState.viewY, step.viewY);
        // The frame shows the view it moved to: bottom-left and right-edge pixels.
        EXPECT_EQ(screen->At(0, H - 1), MapPixel(recipe_, step.viewX, step.viewY + H - 1));
        EXPECT_EQ(screen->At(W - 1, 15), MapPixel(recipe_, step.viewX + W - 1, step.viewY + 15));
    }
}

TEST_F(FrameDriverTest, SweepAndAnimationRunOverTwoScreenWidths) {
    LoadScene(SceneRecipe{});
    std::vector<int32_t> expectedFold;
    for (int32_t f = 1; f <= W; ++f) expectedFold.push_back(f);
    for (int32_t f = W - 1; f >= 0; --f) expectedFold.push_back(f);
    expectedFold.push_back(1);  // the next period starts again

    for (size_t n = 1; n <= expectedFold.size(); ++n) {
        SCOPED_TRACE(n);
        const std::vector<Recorded> calls = Frame();
        ASSERT_EQ(calls.size(), CallsPerFrame);
        const int32_t fold = expectedFold[n - 1];
        EXPECT_EQ(calls[1 + H].x, fold - 6);          // mirrored, centred on fold
        EXPECT_EQ(calls[1 + H + 1].x, W - 6 - fold);  // plain, centred on W - fold
        const size_t shown = n % 10;
        EXPECT_EQ(calls[1 + H + 3].source, demoState.rawFrames->frames[shown]);
        for (size_t b = 0; b < 21; ++b) {
            EXPECT_EQ(calls[1 + H + 4 + b].source, demoState.frameSprites[shown]);
        }
    }
}

TEST_F(FrameDriverTest, EscapeFrameIsPresentedAndTheNextCallReleasesEverything) {
    LoadScene(SceneRecipe{});
    Frame();
    Frame();
    HoldKeys({KeyEscape}, 1);
    const std::vector<Recorded> escapeFrame = Frame();
    EXPECT_EQ(escapeFrame.size(), CallsPerFrame);
    EXPECT_EQ(escapeFrame.back().call, Call::Present);
    EXPECT_EQ(screen->presentCount, 3);
    EXPECT_EQ(demoState.state, FrameState::Stop);
    EXPECT_EQ(running, 1);
    EXPECT_NE(demoState.scroller, nullptr);

    keys->queries.clear();
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(keys->queries.empty());
    EXPECT_EQ(running, 0);
    EXPECT_EQ(demoState.state, FrameState::Stop);
    scene_fixture::ExpectNoSceneHeld();

    // Stop stays Stop: nothing more to release, running cleared again.
    running = 1;
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(running, 0);
    EXPECT_EQ(screen->presentCount, 3);
}

TEST_F(FrameDriverTest, BlockColumnsLieUnderAndOverTheRawFrame) {
    // 16-pixel tiles on a 160 x 120 screen, so the raw frame at (50, 50) shows.
    SceneRecipe recipe;
    recipe.widthShift = 4;
    recipe.heightShift = 4;
    recipe.mapWidth = 12;
    recipe.mapHeight = 10;
    LoadScene(recipe, 160, 120);
    for (int32_t k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        // Column k's top sprite one pixel right of the raw frame: where both
        // cover a pixel, the raw frame shows its column x, the sprite x - 1.
        PointerAt(205 + 51 - 60 * k, 100 + 50);
        Frame();
        const int32_t shown = demoState.animFrame;
        const bool blockOnTop = k >= 3;
        for (int32_t y = 50; y < 50 + 62; ++y) {
            for (int32_t x = 51; x < 50 + 51; ++x) {
                const uint8_t raw = scene_fixture::FramePixel(shown, x - 50, y - 50);
                const uint8_t block = scene_fixture::FramePixel(shown, x - 51, y - 50);
                ASSERT_EQ(screen->At(x, y), blockOnTop ? block : raw) << x << ", " << y;
            }
        }
    }
}

TEST_F(FrameDriverTest, UnknownStateDoesNothing) {
    Install(W, H);
    for (int32_t value : {4, -1, 1000, INT32_MIN}) {
        SCOPED_TRACE(value);
        demoState.state = static_cast<FrameState>(value);
        RunFrame();
        EXPECT_EQ(demoState.state, value);
        EXPECT_EQ(running, 1);
        EXPECT_TRUE(screen->calls.empty());
        EXPECT_TRUE(keys->queries.empty());
    }
}

}  // namespace
