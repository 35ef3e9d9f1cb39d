// The frame scaled onto a screen in the desktop's mode: where it goes, what
// each screen pixel shows, and which frame pixel the pointer is over.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/ddraw/desktop_picture.h"
#include "tests/display/display_fixture.h"

namespace {

struct Placement {
    int32_t screenWidth;
    int32_t screenHeight;
    ScreenRectangle shown;
};

// A 640 x 480 frame fitted to each screen lands where the case says, on rows
// whose stride keeps them 4-byte aligned.
template <size_t Count>
void ExpectPlacements(const Placement (&placements)[Count], PictureFit fit) {
    for (const Placement& placement : placements) {
        SCOPED_TRACE(std::to_string(placement.screenWidth) + " x " +
                     std::to_string(placement.screenHeight));
        DesktopPicture picture;
        ASSERT_TRUE(picture.Fit(placement.screenWidth, placement.screenHeight, 640, 480, fit));
        const ScreenRectangle& shown = picture.Shown();
        EXPECT_EQ(shown.x, placement.shown.x);
        EXPECT_EQ(shown.y, placement.shown.y);
        EXPECT_EQ(shown.w, placement.shown.w);
        EXPECT_EQ(shown.h, placement.shown.h);
        EXPECT_EQ(picture.Stride() % 4, 0);
        EXPECT_GE(picture.Stride(), shown.w);
    }
}

TEST(DesktopPictureTest, FrameTakesTheLargestCentredRectangleOfItsAspect) {
    const Placement placements[] = {
        {640, 480, {0, 0, 640, 480}},       // the frame's own mode: 1:1
        {1280, 960, {0, 0, 1280, 960}},     // 4:3, twice the size
        {1920, 1080, {240, 0, 1440, 1080}}, // wide: bars left and right
        {1280, 720, {160, 0, 960, 720}},
        {1280, 1024, {0, 32, 1280, 960}},   // tall: bars above and below
        {641, 480, {0, 0, 640, 480}},       // one spare column goes to the right
        {320, 200, {27, 0, 266, 200}},      // smaller than the frame
    };
    ExpectPlacements(placements, PictureFit::Aspect);
}

// --integer: the largest whole multiple of the frame, centred; a screen too
// small for 1:1 still takes the aspect's rectangle.
TEST(DesktopPictureTest, WholeFactorTakesTheLargestMultipleThatFits) {
    const Placement placements[] = {
        {1920, 1080, {320, 60, 1280, 960}},
        {1280, 720, {320, 120, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {320, 200, {27, 0, 266, 200}},
    };
    ExpectPlacements(placements, PictureFit::WholeFactor);
}

TEST(DesktopPictureTest, SizesWithNothingToShowAreRefused) {
    DesktopPicture picture;
    EXPECT_FALSE(picture.Fit(0, 768, 640, 480, PictureFit::Aspect));
    EXPECT_FALSE(picture.Fit(1024, -1, 640, 480, PictureFit::Aspect));
    EXPECT_FALSE(picture.Fit(1024, 768, 0, 480, PictureFit::WholeFactor));
}

// The picture of a pattern against the frame scaled by hand: 1:1 on the
// frame's mode, each frame pixel a 2 x 2 block at twice the size.
TEST(DesktopPictureTest, WholeScalesRepeatEachPixelExactly) {
    const std::vector<uint8_t> frame = Pattern(640, 480);
    for (int32_t scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        DesktopPicture picture;
        ASSERT_TRUE(picture.Fit(640 * scale, 480 * scale, 640, 480, PictureFit::Aspect));
        picture.Scale(frame.data(), 640);
        int64_t wrong = 0;
        for (int32_t y = 0; y < 480 * scale; ++y) {
            for (int32_t x = 0; x < 640 * scale; ++x) {
                wrong += picture.Pixels()[size_t(y) * size_t(picture.Stride()) + size_t(x)] !=
                         frame[size_t(y / scale) * 640 + size_t(x / scale)];
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// On any screen, the pointer over a screen pixel is over the frame pixel that
// the screen pixel shows, every frame pixel is shown somewhere, and the bars
// clamp to the frame's edge on a screen larger than the frame.
TEST(DesktopPictureTest, PointerIsOverTheFramePixelShownUnderIt) {
    const std::vector<uint8_t> frame = Pattern(640, 480);
    const int32_t screens[][2] = {{1920, 1080}, {1280, 1024}, {1024, 768}, {800, 600}, {320, 200}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(std::to_string(screen[0]) + " x " + std::to_string(screen[1]));
        DesktopPicture picture;
        ASSERT_TRUE(picture.Fit(screen[0], screen[1], 640, 480, PictureFit::Aspect));
        picture.Scale(frame.data(), 640);
        const ScreenRectangle& shown = picture.Shown();
        int64_t disagreeing = 0;
        std::vector<bool> columnShown(640, false);
        std::vector<bool> rowShown(480, false);
        for (int32_t y = 0; y < shown.h; ++y) {
            for (int32_t x = 0; x < shown.w; ++x) {
                int32_t frameX = -1;
                int32_t frameY = -1;
                picture.ScreenToFrame(shown.x + x, shown.y + y, &frameX, &frameY);
                ASSERT_TRUE(frameX >= 0 && frameX < 640 && frameY >= 0 && frameY < 480);
                columnShown[size_t(frameX)] = true;
                rowShown[size_t(frameY)] = true;
                disagreeing += picture.Pixels()[size_t(y) * size_t(picture.Stride()) + size_t(x)] !=
                               frame[size_t(frameY) * 640 + size_t(frameX)];
            }
        }
        EXPECT_EQ(disagreeing, 0);
        // A smaller screen drops frame pixels; a larger one shows each, and
        // its corners (in the bars or not) are the frame's.
        if (shown.w < 640) continue;
        EXPECT_EQ(std::count(columnShown.begin(), columnShown.end(), false), 0);
        EXPECT_EQ(std::count(rowShown.begin(), rowShown.end(), false), 0);
        int32_t frameX = -1;
        int32_t frameY = -1;
        picture.ScreenToFrame(0, 0, &frameX, &frameY);
        EXPECT_EQ(frameX, 0);
        EXPECT_EQ(frameY, 0);
        picture.ScreenToFrame(screen[0] - 1, screen[1] - 1, &frameX, &frameY);
        EXPECT_EQ(frameX, 639);
        EXPECT_EQ(frameY, 479);
    }
}

}  // namespace
