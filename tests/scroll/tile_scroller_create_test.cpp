// The ring's sizes for the demo's screens, the row sequence, and the
// arguments no ring can serve.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "scroll/tile_scroller.h"
#include "tests/scroll/scroll_test_map.h"

namespace {

// Expected sizes are written out as literals, so the test does not share Create's arithmetic. Each
// side is the screen divided by the tile, rounded up, plus one. For 33 x 17 with shifts 5 and 3,
// tiles are 32 x 8: 33 / 32 rounds up to 2, giving 3 columns and a stride of 96; 17 / 8 rounds up
// to 3, giving 4 rows and a ringHeight of 32; 96 * 32 = 3072.
struct Sizes {
    int32_t screenWidth, screenHeight;
    uint8_t widthShift, heightShift;
    int32_t columns, stride, rows, ringHeight, ringSize;
};

class TileScrollerSizes : public ::testing::TestWithParam<Sizes> {};

TEST_P(TileScrollerSizes, RingHoldsOneTileMoreThanTheScreenEachWay) {
    const Sizes& sizes = GetParam();
    std::mt19937 random(17);
    const TestTiles tiles = MakeTiles(random, sizes.widthShift, sizes.heightShift, 12);
    // Eight spare tiles each way keep the farthest position below inside the map: y = 7 *
    // tileHeight + 1 puts the window on rows 7 to rows + 6, and the map's last row is rows + 7.
    const TestMap map = MakeMap(random, sizes.columns + 8, sizes.rows + 8, tiles.count);
    std::unique_ptr<TileScroller> scroller(TileScroller::Create(
        sizes.screenWidth, sizes.screenHeight, map.Rows(), tiles.pixels.get(), sizes.widthShift, sizes.heightShift));
    ASSERT_TRUE(scroller);
    EXPECT_EQ(scroller->tileWidth, 1 << sizes.widthShift);
    EXPECT_EQ(scroller->tileHeight, 1 << sizes.heightShift);
    EXPECT_EQ(scroller->columns, sizes.columns);
    EXPECT_EQ(scroller->stride, sizes.stride);
    EXPECT_EQ(scroller->rows, sizes.rows);
    EXPECT_EQ(scroller->ringHeight, sizes.ringHeight);
    EXPECT_EQ(scroller->ringSize, sizes.ringSize);
    EXPECT_EQ(scroller->firstColumn, 0);
    EXPECT_EQ(scroller->firstRow, 0);
    EXPECT_EQ(scroller->viewOffset, 0);
    // Create has already filled the whole window before any ScrollTo, for example 41 * 31 = 1271
    // tiles for the first screen.
    EXPECT_EQ(scroller->tilesPlaced, int64_t{sizes.columns} * sizes.rows);
    // Reads the whole block, tail included: a shorter block is a sanitizer report.
    const std::string window = WindowMismatch(*scroller, map, tiles);
    EXPECT_TRUE(window.empty()) << window;

    // Each row pointer is the view's map line at its ring offset, and
    // ringHeight rows bring the sequence back to where it started.
    const int32_t tileWidth = 1 << sizes.widthShift;
    const int32_t tileHeight = 1 << sizes.heightShift;
    // The origin, a spot a few pixels into a tile, and a spot one pixel short of a column
    // boundary. The same scroller visits them in turn, so the later two also depend on the tiles
    // that ScrollTo streams in.
    const int32_t positions[][2] = {{0, 0}, {tileWidth + 3, 2 * tileHeight + 5}, {7 * tileWidth - 1, 7 * tileHeight + 1}};
    for (const auto& position : positions) {
        const int32_t x = position[0];
        const int32_t y = position[1];
        scroller->ScrollTo(x, y);
        // Saved before the loop because TakeViewRow moves viewOffset on with each call.
        const int32_t start = scroller->viewOffset;
        for (int32_t i = 0; i < scroller->ringHeight; ++i) {
            // For the 20 x 12 screen, stride is 24 and ringSize 384. The last position is (27,
            // 29): 27 + 29 * 24 = 723, which leaves 339. The next rows start at 363 and then at
            // 387 - 384 = 3, so a row start wraps without returning to the left edge of a ring
            // line. The 64-bit operands keep the product from overflowing before the remainder is
            // taken.
            const int64_t offset = (int64_t{x} + int64_t{y + i} * scroller->stride) % scroller->ringSize;
            ASSERT_EQ(scroller->TakeViewRow() - scroller->ring, offset) << "at (" << x << ", " << y << "), row " << i;
        }
        EXPECT_EQ(scroller->viewOffset, start) << "at (" << x << ", " << y << ")";
    }
}

// 640 and 480 are exact multiples of 16 and still get the extra column and row.
INSTANTIATE_TEST_SUITE_P(DemoScreens, TileScrollerSizes,
                         ::testing::Values(Sizes{640, 480, 4, 4, 41, 656, 31, 496, 656 * 496},
                                           Sizes{480, 272, 4, 4, 31, 496, 18, 288, 496 * 288},
                                           Sizes{20, 12, 2, 2, 6, 24, 4, 16, 384},
                                           Sizes{1, 1, 3, 2, 2, 16, 2, 8, 128},
                                           Sizes{33, 17, 5, 3, 3, 96, 4, 32, 3072}));

// One set of arguments that Create must turn down. The two flags swap a valid pointer for null, so
// the null cases fail for that reason alone and the size cases run with both pointers set.
struct Refused {
    const char* why;
    int32_t screenWidth, screenHeight;
    uint8_t widthShift, heightShift;
    bool nullMap, nullTiles;
};

class TileScrollerRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(TileScrollerRefuses, ArgumentsNoRingCanServe) {
    const Refused& arguments = GetParam();
    const int16_t cell = 0;
    const int16_t* const rowTable[] = {&cell};
    const uint8_t pixel = 0;
    // Nothing may be read: the map and the tile are far too small for any window.
    TileScroller* scroller = TileScroller::Create(arguments.screenWidth, arguments.screenHeight,
                                                  arguments.nullMap ? nullptr : rowTable,
                                                  arguments.nullTiles ? nullptr : &pixel,
                                                  arguments.widthShift, arguments.heightShift);
    // EXPECT rather than ASSERT, so that a scroller returned by mistake still reaches the delete
    // below; deleting null does nothing.
    EXPECT_EQ(scroller, nullptr) << arguments.why;
    delete scroller;
}

constexpr int32_t Max32 = std::numeric_limits<int32_t>::max();

// Several cases sit close to a limit. With Max32 and tiles 2^30 wide, two columns cover the screen
// and the extra one makes 3 * 2^30, too large for int32. In the tail case the ring alone is 65535
// * 2^15 = 2^31 - 2^15 and still fits; the tail's 2^15 brings it to exactly 2^31. Both 256 MiB
// cases stay below 2^31, at 1,344,275,073 and 1,010,827,264 bytes with the tail, so only the size
// cap can refuse them.
INSTANTIATE_TEST_SUITE_P(
    Cases, TileScrollerRefuses,
    ::testing::Values(Refused{"zero width", 0, 10, 4, 4, false, false},
                      Refused{"zero height", 10, 0, 4, 4, false, false},
                      Refused{"negative width", -16, 10, 4, 4, false, false},
                      Refused{"negative height", 10, -1, 4, 4, false, false},
                      Refused{"null map", 10, 10, 4, 4, true, false},
                      Refused{"null tiles", 10, 10, 4, 4, false, true},
                      Refused{"tile width 2^31", 1, 1, 31, 0, false, false},
                      Refused{"tile height 2^255", 1, 1, 0, 255, false, false},
                      Refused{"stride past 2^31: 3 columns of 2^30", Max32, 1, 30, 0, false, false},
                      Refused{"stride past 2^31: 2^31 columns of 1", Max32, 1, 0, 0, false, false},
                      Refused{"ring 2^16 x 2^16", 1, 1, 15, 15, false, false},
                      Refused{"tail past 2^31: 2^15 x 65535 lines + 2^15", 1, 65534, 14, 0, false, false},
                      Refused{"ring past 256 MiB: 640 x 480 of 1 x 2^20 tiles", 640, 480, 0, 20, false, false},
                      Refused{"ring past 256 MiB: 640 x 480 of 2^20 x 1 tiles", 640, 480, 20, 0, false, false}));

// What Create would allocate, ring and tail, worked out by hand: (columns x
// tileWidth) x (rows x tileHeight + 1); so much that int64 cannot hold it
// saturates.
TEST(TileScrollerRingBytes, RingAndTailForScreenAndTiles) {
    // The last two rows lie on either side of the int64 limit. A 1 x 1 screen needs 2 * 2^30 each
    // way, about 2^62 bytes, which fits. Max32 needs 3 * 2^30 each way, and 9 * 2^60 is more than
    // 2^63, so the result must be the largest int64.
    const struct {
        int32_t screenWidth, screenHeight;
        uint8_t widthShift, heightShift;
        int64_t bytes;
    } cases[] = {
        {640, 480, 4, 4, 656 * 497},
        {480, 272, 4, 4, 496 * 289},
        {640, 480, 0, 20, int64_t{641} * (2 * 1048576 + 1)},  // 1,344,275,073
        {1, 1, 30, 30, (int64_t{1} << 31) * ((int64_t{1} << 31) + 1)},
        {Max32, Max32, 30, 30, std::numeric_limits<int64_t>::max()},
    };
    for (const auto& c : cases) {
        // The shifts are widened to int for the message, since a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(TileScroller::RingBytes(c.screenWidth, c.screenHeight, c.widthShift, c.heightShift),
                  c.bytes)
            << c.screenWidth << " x " << c.screenHeight << ", shifts " << int{c.widthShift} << ", "
            << int{c.heightShift};
    }
}

}  // namespace
