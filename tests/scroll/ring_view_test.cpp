// The ring view against a ring worked out by hand: 2 x 2 tiles, a 3 x 3
// screen (a ring of 3 x 3 tiles, 6 x 6 bytes), the view scrolled from (0, 0)
// to (4, 1), which streams in map columns 3 and 4.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scroll/ring_view.h"
#include "scroll/tile_scroller.h"

namespace {

constexpr uint8_t Outline = 10;
constexpr uint8_t Mark = 11;

std::vector<std::string> Rows(const std::vector<uint8_t>& picture, int32_t width) {
    const char* const chars = ".123456789om";
    std::vector<std::string> rows;
    for (size_t at = 0; at < picture.size(); at += static_cast<size_t>(width)) {
        std::string row;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t index = picture[at + static_cast<size_t>(x)];
            row += index < 12 ? chars[index] : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(RingView, ShowsTheRingWithTheWindowOutlinedAndTheStreamedTilesMarked) {
    // Tile t is four pixels of value t; the window the view ends in, map
    // columns 2 to 4 and rows 0 to 2, holds tiles 1 to 9 row by row.
    std::vector<uint8_t> tiles(10 * 4);
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<uint8_t>(i / 4);
    std::vector<int16_t> cells(6 * 6, 0);
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 2; column < 5; ++column)
            cells[static_cast<size_t>(row) * 6 + column] =
                static_cast<int16_t>(column - 1 + 3 * row);
    std::vector<const int16_t*> mapRows;
    for (int32_t row = 0; row < 6; ++row) mapRows.push_back(cells.data() + row * 6);

    std::unique_ptr<TileScroller> scroller(
        TileScroller::Create(3, 3, mapRows.data(), tiles.data(), 1, 1));
    ASSERT_NE(scroller, nullptr);
    ASSERT_EQ(scroller->stride, 6);
    ASSERT_EQ(scroller->ringHeight, 6);
    scroller->ScrollTo(4, 1);
    EXPECT_EQ(TilesStreamed(*scroller), 6);

    std::vector<uint8_t> picture(36, 99);
    DrawRingView(*scroller, 3, 3, Outline, Mark, picture.data(), 6);
    // Map offset x + y * 6 wraps at 36: tile column 3 starts a ring line
    // below column 2's, tile row 2's lower halves land in line 0, and each
    // screen row of the window runs from column 4 of a line into the next.
    const std::vector<std::string> expected = {
        "889911",
        "m2m3oo",
        "o233o4",
        "o5m6oo",
        "o56677",
        "m8m977",
    };
    EXPECT_EQ(Rows(picture, 6), expected);
}

}  // namespace
