// The load's checks of the map against the tile set and the screen.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/map_checks.h"

namespace {

// A map record over cells the test owns, laid out as the reader lays it out.
class TestMap {
public:
    // Row r starts at cell r * width, so in a map 3 wide row 2 starts at cell 6. The record points
    // into this object's own vectors, so a copied TestMap would still point at the cells of the
    // one it was copied from.
    TestMap(int16_t width, int16_t height, int16_t fill = 0)
        : cells_(static_cast<size_t>(width) * static_cast<size_t>(height), fill),
          rows_(static_cast<size_t>(height)) {
        for (int32_t r = 0; r < height; ++r) rows_[r] = cells_.data() + r * width;
        map_.width = width;
        map_.height = height;
        map_.rows = rows_.data();
    }
    // Takes the column first, the order in which the rejection lines print a cell; both must lie
    // inside the map.
    void Set(int32_t column, int32_t row, int16_t tile) { rows_[row][column] = tile; }
    const TileMap& map() const { return map_; }

private:
    std::vector<int16_t> cells_;
    std::vector<int16_t*> rows_;
    TileMap map_{};
};

// Sizes are given as shifts: 4 means tiles of 16 pixels, 0 means 1 pixel.
TileSet Tiles(uint8_t widthShift, uint8_t heightShift, int16_t count) {
    TileSet tiles{};
    tiles.widthShift = widthShift;
    tiles.heightShift = heightShift;
    tiles.count = count;
    return tiles;  // the checks never read the pixels
}

// Folds the result and the reason into one string. "accepted, untouched" therefore also proves
// that an accepted map leaves the reason alone, and a rejection that gave no reason would show as
// a bare "untouched".
std::string Rejection(const TestMap& map, const TileSet& tiles, int32_t width, int32_t height) {
    std::string reason = "untouched";
    const bool accepted = CheckMapAgainstTiles(map.map(), tiles, width, height, &reason);
    return accepted ? "accepted, " + reason : reason;
}

TEST(CheckMapAgainstTiles, MapSizeAgainstTheScreen) {
    struct Case {
        int16_t mapWidth, mapHeight;
        uint8_t widthShift, heightShift;
        int32_t screenWidth, screenHeight;
        const char* expected;
    };
    // The least size is the screen in tiles, rounded up, plus 2. For 16-pixel tiles 640 x 480
    // gives 40 + 2 by 30 + 2, while 481 x 273 gives 31 + 2 by 18 + 2. Maps exactly at the least
    // size are accepted, and one tile less in either direction is refused.
    const Case cases[] = {
        {42, 32, 4, 4, 640, 480, "accepted, untouched"},
        {30, 17, 4, 4, 640, 480,
         "map is 30 \u00d7 17 tiles; a 640 \u00d7 480 screen needs at least 42 \u00d7 32"},
        {41, 32, 4, 4, 640, 480,
         "map is 41 \u00d7 32 tiles; a 640 \u00d7 480 screen needs at least 42 \u00d7 32"},
        {42, 31, 4, 4, 640, 480,
         "map is 42 \u00d7 31 tiles; a 640 \u00d7 480 screen needs at least 42 \u00d7 32"},
        {32, 19, 4, 4, 480, 272, "accepted, untouched"},
        // A screen that is no multiple of the tiles needs the part tile too.
        {32, 19, 4, 4, 481, 273,
         "map is 32 \u00d7 19 tiles; a 481 \u00d7 273 screen needs at least 33 \u00d7 20"},
        {33, 20, 4, 4, 481, 273, "accepted, untouched"},
        {642, 482, 0, 0, 640, 480, "accepted, untouched"},
        {641, 482, 0, 0, 640, 480,
         "map is 641 \u00d7 482 tiles; a 640 \u00d7 480 screen needs at least 642 \u00d7 482"},
        {22, 32, 5, 4, 640, 480, "accepted, untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mapWidth) + " x " + std::to_string(c.mapHeight));
        // Every cell holds tile 0 and the set has one tile, so only the size can decide.
        EXPECT_EQ(Rejection(TestMap(c.mapWidth, c.mapHeight), Tiles(c.widthShift, c.heightShift, 1),
                            c.screenWidth, c.screenHeight),
                  c.expected);
    }
}

TEST(CheckMapAgainstTiles, CellsOutsideTheSetNameTheFirstOneRowByRow) {
    struct BadCell {
        int32_t column, row;
        int16_t tile;
    };
    struct Case {
        int16_t count;
        std::vector<BadCell> cells;
        const char* expected;
    };
    // Tile numbers run from 0 to count - 1, so 63 passes in a set of 64 and 64 does not. Where two
    // cells are bad, the lower row wins even at a higher column, (45, 40) before (3, 41); within a
    // row the lower column wins, whatever order they were set in.
    const Case cases[] = {
        {64, {{12, 40, 97}}, "map cell (12, 40) names tile 97; tile.bin has 64 tiles"},
        {64, {{12, 40, 64}}, "map cell (12, 40) names tile 64; tile.bin has 64 tiles"},
        {64, {{12, 40, 63}, {0, 0, 0}}, "accepted, untouched"},
        {64, {{3, 41, 70}, {45, 40, -1}}, "map cell (45, 40) names tile -1; tile.bin has 64 tiles"},
        {64,
         {{45, 40, 70}, {3, 40, -32768}},
         "map cell (3, 40) names tile -32768; tile.bin has 64 tiles"},
        {1, {{0, 49, 1}}, "map cell (0, 49) names tile 1; tile.bin has 1 tile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // 50 x 50 is above the 42 x 32 this screen needs, so the size check passes and the cells
        // decide.
        TestMap map(50, 50);
        for (const BadCell& cell : c.cells) map.Set(cell.column, cell.row, cell.tile);
        EXPECT_EQ(Rejection(map, Tiles(4, 4, c.count), 640, 480), c.expected);
    }
}

TEST(CheckMapAgainstTiles, PixelOffsetsMustFit32Bits) {
    // 1 x 65536-pixel tiles on a 1 x 1 screen: a ring line of 2 pixels, so
    // the last map pixel's offset is about 2 x the map's pixel height.
    EXPECT_EQ(Rejection(TestMap(3, 16383), Tiles(0, 16, 1), 1, 1), "accepted, untouched");
    // One more row of tiles crosses the limit: 16383 x 65536 x 2 is 2,147,352,576, just below
    // 2^31, and 16384 x 65536 x 2 is 2^31 itself.
    EXPECT_EQ(Rejection(TestMap(3, 16384), Tiles(0, 16, 1), 1, 1),
              "map is 3 \u00d7 16384 tiles of 1 \u00d7 65536 pixels, too large for 32-bit pixel "
              "offsets on a 1 \u00d7 1 screen");
    // Here the width counts as well: a line holding the screen and one more tile is 640 + 1024
    // pixels, and 3000 x 1024 such lines come to about 5.1 billion.
    EXPECT_EQ(Rejection(TestMap(4, 3000), Tiles(10, 10, 1), 640, 480),
              "map is 4 \u00d7 3000 tiles of 1024 \u00d7 1024 pixels, too large for 32-bit pixel "
              "offsets on a 640 \u00d7 480 screen");
    // A tile width of 2^31 does not itself fit a signed 32-bit integer. The search finds
    // "accepted" only at position 0, so any rejection passes, whatever its wording.
    EXPECT_NE(Rejection(TestMap(3, 3), Tiles(31, 0, 1), 1, 1).rfind("accepted", 0), 0u);
}

// A null reason must be allowed on both paths, here a map that is too small and one of exactly the
// least size.
TEST(CheckMapAgainstTiles, WorksWithoutAReason) {
    EXPECT_FALSE(CheckMapAgainstTiles(TestMap(3, 3).map(), Tiles(4, 4, 1), 640, 480, nullptr));
    EXPECT_TRUE(CheckMapAgainstTiles(TestMap(42, 32).map(), Tiles(4, 4, 1), 640, 480, nullptr));
}

}  // namespace
