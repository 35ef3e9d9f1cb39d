// The picture check that the pixel tests rely on: if it passed on a wrong
// frame, every test written with it would pass with it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/memory/memory_display.h"
#include "tests/support/frame_picture.h"

namespace {

using frame_picture::ShowsPicture;

TEST(FramePicture, MatchesOnlyTheFrameItShows) {
    struct Case {
        const char* name;
        std::vector<uint8_t> pixels;  // 3 x 2, drawn over the whole frame
        std::vector<std::string> picture;
        const char* failure;  // a part of the message; null when it matches
    };
    const Case cases[] = {
        {"the same", {1, 2, 0, 0, 9, 3}, {"12.", ".93"}, nullptr},
        {"two pixels swapped", {1, 2, 0, 0, 9, 3}, {"12.", ".39"}, "2 pixels differ"},
        {"a row short", {1, 2, 0, 0, 9, 3}, {"12."}, "the picture is not 3 x 2"},
        {"a row too long", {1, 2, 0, 0, 9, 3}, {"12.", ".93."}, "the picture is not 3 x 2"},
        {"a character without an index", {1, 2, 0, 0, 9, 3}, {"12x", ".93"},
         "'x' at x 2, y 0 stands for no palette index"},
        {"the mark of an index without a character", {1, 2, 200, 0, 9, 3}, {"12?", ".93"},
         "'?' at x 2, y 0 stands for no palette index"},
        {"an index without a character", {1, 2, 200, 0, 9, 3}, {"12.", ".93"}, "1 pixel differs"},
    };
    for (const Case& c : cases) {
        MemoryDisplay display(3, 2);
        display.DrawImage(0, 0, c.pixels.data(), 3, 2, 1);
        display.Present();
        const testing::AssertionResult result = ShowsPicture(display, c.picture);
        if (c.failure == nullptr) {
            EXPECT_TRUE(result) << c.name;
        } else {
            EXPECT_FALSE(result) << c.name;
            EXPECT_NE(std::string(result.message()).find(c.failure), std::string::npos)
                << c.name << ": " << result.message();
        }
    }
}

// The message shows both pictures row by row, with marks under the pixels
// that differ, so a failure reads at a glance.
TEST(FramePicture, FailurePrintsBothPicturesAndMarksTheDifference) {
    MemoryDisplay display(4, 2);
    const std::vector<uint8_t> pixels = {0, 5, 5, 0, 0, 0, 7, 0};
    display.DrawImage(0, 0, pixels.data(), 4, 2, 1);
    display.Present();
    const testing::AssertionResult result = ShowsPicture(display, {".55.", ".7.."});
    ASSERT_FALSE(result);
    EXPECT_EQ(std::string(result.message()),
              "2 pixels differ:\n"
              "row  expected  shown     differs\n"
              "  0  .55.      .55.          \n"
              "  1  .7..      ..7.       ^^ \n");
}

}  // namespace
