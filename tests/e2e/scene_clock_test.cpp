// The scene clock reads the frame number off the data tool's own frames, at
// both programs' sizes, with the block of animations in the corner and over
// the animation frame, at the ends and the turn of the sweep; and reads
// nothing off a picture whose sweeping sprites stand a pixel off.

#include "tests/e2e/scene_clock.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/program_window_checks.h"
#include "tests/e2e/suite_files.h"

namespace {

class SceneClockTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!MakeSuiteFiles("/tmp/demo-clock-XXXXXX", DEMO_ASSETS_PATH, files)) return;
        std::string reason;
        if (!LoadSceneData(files.data, scene, reason)) files.failure = reason;
    }
    static void TearDownTestSuite() { RemoveSuiteFiles(files); }

    void SetUp() override { ASSERT_EQ(files.failure, ""); }

    RgbImage Rendered(int32_t width, int32_t height, int64_t number, ViewPosition pointer) {
        const std::string out = NewCaseDirectory(files) + "/frame.png";
        EXPECT_EQ(RenderWithTool(files.data, out, width, height, number, nullptr, pointer), "");
        RgbImage image;
        std::string reason;
        EXPECT_TRUE(ReadIndexedPng(out, image, reason)) << reason;
        return image;
    }

    static SuiteFiles files;
    static SceneData scene;
};

SuiteFiles SceneClockTest::files;
SceneData SceneClockTest::scene;

TEST_F(SceneClockTest, ReadsTheFrameNumberOffTheToolsFrames) {
    const struct {
        int32_t width, height;
        ViewPosition pointer;
        std::vector<int64_t> numbers;
    } sizes[] = {
        {480, 272, {479, 271}, {1, 2, 5, 10, 239, 479, 480, 481, 733, 959, 960}},
        {480, 272, {245, 170}, {3, 250, 480, 955}},
        {640, 480, {639, 479}, {1, 333, 640, 641, 1001, 1280}},
        {640, 480, {400, 250}, {7, 640, 1200}},
    };
    for (const auto& size : sizes) {
        const ViewPosition view{(scene.MapPixelWidth() - size.width) / 2,
                                (scene.MapPixelHeight() - size.height) / 2};
        for (const int64_t number : size.numbers) {
            SCOPED_TRACE(std::to_string(size.width) + " wide, pointer at (" +
                         std::to_string(size.pointer.x) + ", " + std::to_string(size.pointer.y) +
                         "), frame " + std::to_string(number));
            const RgbImage frame = Rendered(size.width, size.height, number, size.pointer);
            ASSERT_EQ(frame.width, size.width);
            const std::vector<int64_t> read =
                FrameNumbersShown(scene, frame, view, size.pointer.x, size.pointer.y);
            EXPECT_NE(std::find(read.begin(), read.end(), number), read.end())
                << "read " << read.size() << " numbers";
            // Sweeps s and the period less s look alike; with the animation
            // frame uncovered only multiples of five stay in doubt.
            EXPECT_LE(read.size(), 2u);
            for (const int64_t other : read) {
                if (other != number) {
                    EXPECT_EQ(other, ScenePeriod(size.width) - number % ScenePeriod(size.width));
                }
            }
            if (size.pointer.x == size.width - 1 && number % 5 != 0) {
                EXPECT_EQ(read.size(), 1u);
            }
        }
    }
}

TEST_F(SceneClockTest, ReadsNothingOffSpritesOutOfPlace) {
    const ViewPosition pointer{479, 271};
    RgbImage frame = Rendered(480, 272, 100, pointer);
    ASSERT_EQ(frame.width, 480);
    // Everything one pixel to the right: the sprites stand at no fold.
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = frame.width - 1; x > 0; --x)
            frame.pixels[size_t(y) * 480 + size_t(x)] =
                frame.pixels[size_t(y) * 480 + size_t(x - 1)];
    const ViewPosition view{(scene.MapPixelWidth() - 480) / 2, (scene.MapPixelHeight() - 272) / 2};
    EXPECT_TRUE(FrameNumbersShown(scene, frame, view, pointer.x, pointer.y).empty());
}

}  // namespace
