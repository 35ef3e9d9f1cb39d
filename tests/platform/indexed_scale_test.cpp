// The window-surface path's one pass: an 8-bit frame through its colours,
// scaled into the shown rectangle, black bars around it. Pictures as rows of
// characters: the colour table maps each index to itself, '.' is a bar, '#'
// the padding at the end of a row that must stay untouched, '?' what was
// there before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/indexed_scale.h"

namespace {

TEST(IndexedScaleTest, EachPixelShowsTheFramePixelUnderItsCentre) {
    const struct {
        const char* name;
        int32_t width, height;  // of the target; one '#' of padding after each row
        std::vector<std::string> expected;
    } cases[] = {
        {"exactly 1:1", 3, 2, {"abc#", "def#"}},
        {"twice the size, bars left and right", 8, 4,
         {".aabbcc.#", ".aabbcc.#", ".ddeeff.#", ".ddeeff.#"}},
        // 3 x 2 into 4 x 3: the centres of columns 1 and 2 both fall in
        // frame column 1, those of rows 1 and 2 in frame row 1.
        {"4:3 of 3:2, a spare column each side", 7, 3, {".abbc..#", ".deef..#", ".deef..#"}},
        {"bars above and below", 3, 4, {"...#", "abc#", "def#", "...#"}},
        // Runs of 3 and 4 columns, 3 rows each.
        {"3.33 times the size", 10, 8,
         {"..........#", "aaabbbbccc#", "aaabbbbccc#", "aaabbbbccc#", "dddeeeefff#",
          "dddeeeefff#", "dddeeeefff#", "..........#"}},
    };
    const uint8_t frameIndices[] = {'a', 'b', 'c', 'd', 'e', 'f'};
    const IndexedFrame frame{frameIndices, 3, 3, 2};
    uint32_t colours[256];
    for (uint32_t i = 0; i < 256; ++i) colours[i] = i;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t pitch = c.width + 1;
        std::vector<uint32_t> pixels(size_t(pitch) * size_t(c.height), '?');
        for (int32_t y = 0; y < c.height; ++y) pixels[size_t(y) * size_t(pitch) + size_t(c.width)] = '#';
        const PixelTarget target{pixels.data(), pitch, c.width, c.height};
        const FrameRectangle shown = FitFrame(c.width, c.height, frame.width, frame.height);
        ScaleMap map;
        map.Fit(shown, frame.width, frame.height);
        FillOutside(target, shown, '.');
        ScaleIndexed(frame, colours, map, target);
        std::vector<std::string> picture;
        for (int32_t y = 0; y < c.height; ++y) {
            std::string row;
            for (int32_t x = 0; x < pitch; ++x) row += char(pixels[size_t(y) * size_t(pitch) + size_t(x)]);
            picture.push_back(row);
        }
        EXPECT_EQ(picture, c.expected);
    }
}

// A map made for one rectangle is made again for another, and a frame pixel
// shown ten pixels wide is written out in full, never past its row.
TEST(IndexedScaleTest, MapFollowsTheRectangleItIsFittedTo) {
    const uint8_t frameIndices[] = {'a', 'b'};
    const IndexedFrame frame{frameIndices, 2, 2, 1};
    uint32_t colours[256];
    for (uint32_t i = 0; i < 256; ++i) colours[i] = i;
    const struct {
        int32_t w;
        const char* expected;
    } steps[] = {{2, "ab??????????????????#"}, {19, "aaaaaaaaabbbbbbbbbb?#"}, {4, "aabbaaaaabbbbbbbbbb?#"}};
    std::vector<uint32_t> pixels(21, '?');
    pixels[20] = '#';
    ScaleMap map;
    for (const auto& step : steps) {
        map.Fit(FrameRectangle{0, 0, step.w, 1}, 2, 1);
        ScaleIndexed(frame, colours, map, PixelTarget{pixels.data(), 21, 20, 1});
        EXPECT_EQ(std::string(pixels.begin(), pixels.end()), step.expected) << step.w << " wide";
    }
}

}  // namespace
