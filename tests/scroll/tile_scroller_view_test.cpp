// The rows the scroller hands out, against the map rendered directly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "scroll/tile_scroller.h"
#include "tests/scroll/scroll_test_map.h"

namespace {

struct Walk {
    uint32_t seed;
    int32_t screenWidth;
    int32_t screenHeight;
    uint8_t widthShift;
    uint8_t heightShift;
    int32_t mapWidth;  // in tiles
    int32_t mapHeight;
    int32_t steps;
};

// Screen sides cycle through an exact multiple of the tile side, an odd size
// and any size; maps are now and then only two tiles larger than the screen,
// mostly large enough for jumps past the whole window.
Walk RandomWalk(uint32_t seed) {
    std::mt19937 random(seed);
    Walk walk{seed, 0, 0, 0, 0, 0, 0, 400};
    walk.widthShift = static_cast<uint8_t>(UniformInt(random, 2, 5));
    walk.heightShift = static_cast<uint8_t>(UniformInt(random, 2, 5));
    auto side = [&](int32_t kind, int32_t tileSide) {
        switch (kind) {
        case 0: return tileSide * UniformInt(random, 1, 6);
        case 1: return 2 * UniformInt(random, 0, 70) + 1;
        default: return UniformInt(random, 1, 150);
        }
    };
    walk.screenWidth = side(seed % 3, 1 << walk.widthShift);
    walk.screenHeight = side(seed / 3 % 3, 1 << walk.heightShift);
    const int32_t columns = (walk.screenWidth + (1 << walk.widthShift) - 1) / (1 << walk.widthShift) + 1;
    const int32_t rows = (walk.screenHeight + (1 << walk.heightShift) - 1) / (1 << walk.heightShift) + 1;
    const bool tight = seed % 4 == 0;
    walk.mapWidth = columns + 1 + (tight ? UniformInt(random, 0, 2) : UniformInt(random, columns + 2, 3 * columns + 4));
    walk.mapHeight = rows + 1 + (tight ? UniformInt(random, 0, 2) : UniformInt(random, rows + 2, 3 * rows + 4));
    return walk;
}

struct Coverage {
    int32_t rowsAcrossLines = 0;  // views whose rows run from one ring line into the next
    int32_t rowsIntoTail = 0;     // views whose row from the last ring line reads the tail
    int32_t jumps = 0;            // moves past the whole window
};

// Walks the view within the frame driver's limits and checks, after every
// ScrollTo, the tiles it placed, the window it reports and every row of the
// view. Returns the first failure, naming seed, step and move.
std::string RunWalk(const Walk& walk, Coverage& coverage) {
    std::mt19937 random(walk.seed * 7919u + 1u);
    const TestTiles tiles = MakeTiles(random, walk.widthShift, walk.heightShift, UniformInt(random, 2, 40));
    const TestMap map = MakeMap(random, walk.mapWidth, walk.mapHeight, tiles.count);
    std::unique_ptr<TileScroller> scroller(TileScroller::Create(
        walk.screenWidth, walk.screenHeight, map.Rows(), tiles.pixels.get(), walk.widthShift, walk.heightShift));
    if (!scroller) return "Create failed";

    const int32_t tileWidth = 1 << walk.widthShift;
    const int32_t tileHeight = 1 << walk.heightShift;
    const int32_t minX = tileWidth;
    const int32_t maxX = (walk.mapWidth << walk.widthShift) - tileWidth - walk.screenWidth;
    const int32_t minY = tileHeight;
    const int32_t maxY = (walk.mapHeight << walk.heightShift) - tileHeight - walk.screenHeight;
    const int32_t columns = scroller->columns;
    const int32_t rows = scroller->rows;
    const int32_t stride = scroller->stride;

    int32_t x = ((walk.mapWidth << walk.widthShift) - walk.screenWidth) / 2;
    int32_t y = ((walk.mapHeight << walk.heightShift) - walk.screenHeight) / 2;
    int32_t loadedColumn = 0;
    int32_t loadedRow = 0;
    for (int32_t step = 0; step < walk.steps; ++step) {
        const int32_t fromX = x;
        const int32_t fromY = y;
        if (step > 0) {
            const int32_t sign = UniformInt(random, 0, 1) ? 1 : -1;
            switch (UniformInt(random, 0, 5)) {
            case 0:
                x += UniformInt(random, -3, 3);
                y += UniformInt(random, -3, 3);
                break;
            case 1:
                if (UniformInt(random, 0, 1)) {
                    x += sign * UniformInt(random, 1, 3) * tileWidth;
                } else {
                    y += sign * UniformInt(random, 1, 3) * tileHeight;
                }
                break;
            case 2: {
                const int32_t distance = UniformInt(random, 1, 2 * std::max(tileWidth, tileHeight));
                x += sign * distance;
                y += (UniformInt(random, 0, 1) ? 1 : -1) * distance;
                break;
            }
            case 3:
                x = UniformInt(random, minX, maxX);
                y = UniformInt(random, minY, maxY);
                break;
            case 4:
                x = UniformInt(random, 0, 1) ? minX : maxX;
                y = UniformInt(random, 0, 1) ? minY : maxY;
                break;
            default:
                x += sign * (stride + UniformInt(random, 0, stride));
                if (UniformInt(random, 0, 1)) y += (UniformInt(random, 0, 1) ? 1 : -1) * (scroller->ringHeight + UniformInt(random, 0, scroller->ringHeight));
                break;
            }
            x = std::clamp(x, minX, maxX);
            y = std::clamp(y, minY, maxY);
        }

        const int32_t targetColumn = x >> walk.widthShift;
        const int32_t targetRow = y >> walk.heightShift;
        const int64_t expectedTiles =
            int64_t{std::min(std::abs(targetColumn - loadedColumn), columns)} * rows +
            int64_t{std::min(std::abs(targetRow - loadedRow), rows)} * columns;
        if (std::abs(targetColumn - loadedColumn) > columns || std::abs(targetRow - loadedRow) > rows) ++coverage.jumps;
        loadedColumn = targetColumn;
        loadedRow = targetRow;

        const int64_t placedBefore = scroller->tilesPlaced;
        scroller->ScrollTo(x, y);
        std::ostringstream where;
        where << "seed " << walk.seed << ", step " << step << ", ScrollTo(" << x << ", " << y << ") after ";
        if (step == 0) {
            where << "Create";
        } else {
            where << "(" << fromX << ", " << fromY << ")";
        }
        where << ", screen " << walk.screenWidth << " x "
              << walk.screenHeight << ", tiles " << tileWidth << " x " << tileHeight << ", map "
              << walk.mapWidth << " x " << walk.mapHeight << ": ";
        if (scroller->tilesPlaced - placedBefore != expectedTiles) {
            return where.str() + "placed " + std::to_string(scroller->tilesPlaced - placedBefore) +
                   " tiles, expected " + std::to_string(expectedTiles);
        }
        if (scroller->firstColumn != targetColumn || scroller->firstRow != targetRow) {
            return where.str() + "window at (" + std::to_string(scroller->firstColumn) + ", " +
                   std::to_string(scroller->firstRow) + ")";
        }
        const int64_t offset = (int64_t{x} + int64_t{y} * stride) % scroller->ringSize;
        if (scroller->viewOffset != offset) {
            return where.str() + "viewOffset " + std::to_string(scroller->viewOffset) +
                   ", expected " + std::to_string(offset);
        }
        if (x % stride + walk.screenWidth > stride) ++coverage.rowsAcrossLines;
        const int64_t lastLineStart = scroller->ringSize - stride;
        for (int32_t i = 0; i < walk.screenHeight; ++i) {
            const int64_t start = (int64_t{x} + int64_t{y + i} * stride) % scroller->ringSize;
            if (start >= lastLineStart && start + walk.screenWidth > scroller->ringSize) {
                ++coverage.rowsIntoTail;
                break;
            }
        }
        const std::string mismatch = ViewMismatch(*scroller, map, tiles, x, y, walk.screenWidth, walk.screenHeight);
        if (!mismatch.empty()) return where.str() + mismatch;
    }
    return {};
}

TEST(TileScrollerView, RandomWalksShowExactlyTheMap) {
    Coverage coverage;
    for (uint32_t seed = 1; seed <= 32; ++seed) {
        const std::string failure = RunWalk(RandomWalk(seed), coverage);
        ASSERT_TRUE(failure.empty()) << failure;
    }
    // The demo's two screens with 16 x 16 tiles, on maps of the demo's kind.
    for (const Walk& walk : {Walk{101, 480, 272, 4, 4, 80, 60, 40}, Walk{102, 640, 480, 4, 4, 90, 70, 30}}) {
        const std::string failure = RunWalk(walk, coverage);
        ASSERT_TRUE(failure.empty()) << failure;
    }
    // The walks must have exercised the paths that wrap.
    EXPECT_GT(coverage.rowsAcrossLines, 1000);
    EXPECT_GT(coverage.rowsIntoTail, 1000);
    EXPECT_GT(coverage.jumps, 500);
}

// Screen 20 x 12 with 4 x 4 tiles: stride 24, ringSize 384. After a jump to
// (78, 4) the ninth row (map line 12) starts in the last ring line at 366; its
// last two pixels, map pixels (96, 12) and (97, 12), are the top line of map
// tile (24, 3), which lies at ring offset 0 and is read from the tail.
TEST(TileScrollerView, RowFromTheLastRingLineEndsInTheTail) {
    std::mt19937 random(3);
    const TestTiles tiles = MakeTiles(random, 2, 2, 16, /*distinct=*/true);
    TestMap map = MakeMap(random, 25, 5, tiles.count);
    map.Cell(24, 3) = 9;
    std::unique_ptr<TileScroller> scroller(TileScroller::Create(20, 12, map.Rows(), tiles.pixels.get(), 2, 2));
    ASSERT_TRUE(scroller);
    ASSERT_EQ(scroller->stride, 24);
    ASSERT_EQ(scroller->ringSize, 384);

    scroller->ScrollTo(78, 4);
    const uint8_t* row = nullptr;
    for (int32_t i = 0; i < 9; ++i) row = scroller->TakeViewRow();
    EXPECT_EQ(row - scroller->ring, 366);
    const uint8_t* topLine = tiles.Tile(9);
    EXPECT_EQ(row + 18, scroller->ring + 384);
    EXPECT_EQ(row[18], topLine[0]);
    EXPECT_EQ(row[19], topLine[1]);
    EXPECT_EQ(scroller->ring[0], topLine[0]);
    EXPECT_EQ(scroller->ring[1], topLine[1]);
    for (int32_t j = 0; j < 20; ++j) {
        EXPECT_EQ(row[j], MapPixel(map, tiles, 78 + j, 12)) << "pixel " << j;
    }

    scroller->ScrollTo(78, 4);
    const std::string mismatch = ViewMismatch(*scroller, map, tiles, 78, 4, 20, 12);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

}  // namespace
