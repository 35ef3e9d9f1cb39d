// Which tiles a ScrollTo copies, and which map cells it reads.
//
// Before the move under test, every map cell that the move must not read is
// set to an index one past the tile set; the tiles sit in a block of exactly
// their size, so reading such a cell makes PlaceTile read past the block, which
// the sanitizer build reports. The ring and the view are then compared with the
// map as it was before the traps were set.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "scroll/tile_scroller.h"
#include "tests/scroll/scroll_test_map.h"

namespace {

// 40 x 24 pixels with 16 x 16 tiles: a window of 4 columns by 3 rows.
constexpr int32_t ScreenWidth = 40;
constexpr int32_t ScreenHeight = 24;
constexpr uint8_t Shift = 4;
constexpr int32_t Columns = 4;
constexpr int32_t Rows = 3;
constexpr int32_t MapWidth = 24;
constexpr int32_t MapHeight = 20;

struct Move {
    const char* name;
    bool fromCreate;  // the move is the first ScrollTo after Create
    int32_t fromX, fromY;
    int32_t toX, toY;
    int64_t tilesPlaced;
};

bool Within(int32_t value, int32_t first, int32_t count) { return value >= first && value < first + count; }

class TileScrollerStreaming : public ::testing::TestWithParam<Move> {};

TEST_P(TileScrollerStreaming, PlacesOnlyTheTilesThatEnterAndReadsOnlyTheirCells) {
    const Move& move = GetParam();
    std::mt19937 random(11);
    const TestTiles tiles = MakeTiles(random, Shift, Shift, 32);
    const TestMap pristine = MakeMap(random, MapWidth, MapHeight, tiles.count);
    TestMap map(pristine);
    std::unique_ptr<TileScroller> scroller(
        TileScroller::Create(ScreenWidth, ScreenHeight, map.Rows(), tiles.pixels.get(), Shift, Shift));
    ASSERT_TRUE(scroller);
    ASSERT_EQ(scroller->columns, Columns);
    ASSERT_EQ(scroller->rows, Rows);
    EXPECT_EQ(scroller->tilesPlaced, Columns * Rows);
    if (!move.fromCreate) scroller->ScrollTo(move.fromX, move.fromY);

    // The cells this move may read: the new columns over the row window as it
    // was, and the new rows over the new column window.
    const int32_t oldColumn = scroller->firstColumn;
    const int32_t oldRow = scroller->firstRow;
    const int32_t newColumn = move.toX >> Shift;
    const int32_t newRow = move.toY >> Shift;
    for (int32_t r = 0; r < MapHeight; ++r) {
        for (int32_t c = 0; c < MapWidth; ++c) {
            const bool enteringColumn = Within(c, newColumn, Columns) && !Within(c, oldColumn, Columns);
            const bool enteringRow = Within(r, newRow, Rows) && !Within(r, oldRow, Rows);
            const bool read = (enteringColumn && Within(r, oldRow, Rows)) ||
                              (enteringRow && Within(c, newColumn, Columns));
            if (!read) map.Cell(c, r) = static_cast<int16_t>(tiles.count);
        }
    }

    const int64_t placedBefore = scroller->tilesPlaced;
    scroller->ScrollTo(move.toX, move.toY);
    EXPECT_EQ(scroller->tilesPlaced - placedBefore, move.tilesPlaced);
    EXPECT_EQ(scroller->firstColumn, newColumn);
    EXPECT_EQ(scroller->firstRow, newRow);
    const std::string window = WindowMismatch(*scroller, pristine, tiles);
    EXPECT_TRUE(window.empty()) << window;
    const int32_t stride = scroller->stride;
    EXPECT_EQ(scroller->viewOffset, (move.toX + move.toY * stride) % scroller->ringSize);
    const std::string view = ViewMismatch(*scroller, pristine, tiles, move.toX, move.toY, ScreenWidth, ScreenHeight);
    EXPECT_TRUE(view.empty()) << view;
}

// A window of 4 x 3 tiles: one new column costs 3 tiles, one new row 4, a
// jump past the window 12 for its columns and 12 for its rows.
INSTANTIATE_TEST_SUITE_P(
    Moves, TileScrollerStreaming,
    ::testing::Values(
        Move{"OriginRightAfterCreate", true, 0, 0, 0, 0, 0},
        Move{"WithinTheTiles", false, 17, 40, 30, 40, 0},
        Move{"OneColumnRight", false, 15, 40, 16, 40, Rows},
        Move{"TwoColumnsRight", false, 16, 40, 50, 40, 2 * Rows},
        Move{"ExactlyTheWindowRight", false, 16, 40, 80, 40, Columns * Rows},
        Move{"JumpRight", false, 16, 40, 229, 40, Columns * Rows},
        Move{"OneColumnLeft", false, 32, 40, 31, 40, Rows},
        Move{"JumpLeft", false, 243, 40, 23, 40, Columns * Rows},
        Move{"OneRowDown", false, 40, 15, 40, 16, Columns},
        Move{"JumpDown", false, 40, 16, 40, 210, Columns * Rows},
        Move{"OneRowUp", false, 40, 32, 40, 31, Columns},
        Move{"JumpUp", false, 40, 240, 40, 20, Columns * Rows},
        // From window (1, 1): column 5 over rows 1..3, then row 4 over columns
        // 2..5. Cell (1, 4) is read only if rows went first, over the old columns.
        Move{"OneTileRightAndDown", false, 16, 16, 32, 32, Rows + Columns},
        Move{"OneTileLeftAndUp", false, 32, 32, 16, 16, Rows + Columns},
        Move{"JumpRightAndDown", false, 16, 16, 229, 210, 2 * Columns * Rows},
        Move{"JumpLeftAndUp", false, 243, 240, 23, 20, 2 * Columns * Rows}),
    [](const ::testing::TestParamInfo<Move>& info) { return std::string(info.param.name); });

TEST(TileScrollerStreaming, FirstRowAfterCreateIsTheStartOfTheRing) {
    std::mt19937 random(5);
    const TestTiles tiles = MakeTiles(random, Shift, Shift, 8);
    const TestMap map = MakeMap(random, Columns, Rows, tiles.count);
    std::unique_ptr<TileScroller> scroller(
        TileScroller::Create(ScreenWidth, ScreenHeight, map.Rows(), tiles.pixels.get(), Shift, Shift));
    ASSERT_TRUE(scroller);
    const std::string window = WindowMismatch(*scroller, map, tiles);
    EXPECT_TRUE(window.empty()) << window;
    scroller->ScrollTo(0, 0);
    EXPECT_EQ(scroller->viewOffset, 0);
    EXPECT_EQ(scroller->TakeViewRow(), scroller->ring);
}

}  // namespace
