// The load failing at each of its steps: the reason line, nothing kept of
// what was built in the meantime, the stop on the next call, and no frame at
// all. The test build's leak checker catches anything a failed load forgets.

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>

#include "app/frame_driver.h"
#include "assets/bitmap8.h"
#include "assets/data_files.h"
#include "base/out_of_memory.h"
#include "scroll/tile_scroller.h"
#include "tests/app/scene_fixture.h"

namespace {
bool failScrollerAllocation = false;
}  // namespace

// The scroller's record is the load's only nothrow allocation of its size;
// failing it on request is the one way to see a scroller that cannot be built.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (failScrollerAllocation && size == sizeof(TileScroller)) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

using scene_fixture::Call;
using scene_fixture::SceneRecipe;
using scene_fixture::SceneTest;

constexpr int32_t W = 40;
constexpr int32_t H = 30;

// The data set's line for a file the load finds missing in directory.
std::string MissingLine(const char* fileName, const std::string& directory) {
    return std::string("cannot load \"") + fileName + "\": no such file in " + directory +
           " (make one with: demo-assets make DIR)";
}

class LoadFailureTest : public SceneTest {
protected:
    // Nothing of the data set is held: a failed load keeps nothing.
    void ExpectNothingHeld() { scene_fixture::ExpectNoSceneHeld(); }
    // The load fails on the same call having released what it built, sets no
    // palette, draws nothing; the next call stops.
    void ExpectFailedLoad(const std::string& line) {
        Install(W, H);
        StartAndLoad();
        EXPECT_EQ(demoState.state, FrameState::Stop);
        EXPECT_EQ(loadFailure, line);
        EXPECT_EQ(running, 1);
        ExpectNothingHeld();
        EXPECT_EQ(CountOf(Call::SetPalette), 0u);

        RunFrame();
        EXPECT_EQ(running, 0);
        EXPECT_EQ(demoState.state, FrameState::Stop);
        ExpectNothingHeld();
        EXPECT_EQ(CountOf(Call::Present), 0u);
        EXPECT_EQ(CountOf(Call::BeginFrame), 0u);
        EXPECT_EQ(CountOf(Call::DrawImage) + CountOf(Call::DrawSprite), 0u);
        EXPECT_TRUE(keys->queries.empty());
    }
};

// Each file in its turn: the load reads them in this order, so only the first
// missing one is named, with the directory it was looked for in.
TEST_F(LoadFailureTest, EachMissingFileStopsTheLoadAtItsStep) {
    for (const char* missing : scene_fixture::SceneFileNames) {
        SCOPED_TRACE(missing);
        WriteScene(SceneRecipe{});
        ASSERT_EQ(std::remove(directory.File(missing).c_str()), 0);
        ExpectFailedLoad(MissingLine(missing, directory.Path()));
        TearDown();
    }
}

// Later files missing too: the first file the load reads decides the line.
TEST_F(LoadFailureTest, TheFirstMissingFileIsTheOneNamed) {
    WriteScene(SceneRecipe{});
    ASSERT_EQ(std::remove(directory.File("rimbo.bin").c_str()), 0);
    ASSERT_EQ(std::remove(directory.File("map.bin").c_str()), 0);
    ExpectFailedLoad(MissingLine("rimbo.bin", directory.Path()));
}

TEST_F(LoadFailureTest, ReaderRejectionKeepsTheReadersReason) {
    WriteScene(SceneRecipe{});
    std::vector<uint8_t> map = scene_fixture::MapBytes(SceneRecipe{});
    map.resize(map.size() - 5);
    WriteFile("map.bin", map);
    std::string reason;
    EXPECT_EQ(LoadTileMap(directory.File("map.bin").c_str(), &reason), nullptr);
    ASSERT_FALSE(reason.empty());
    ExpectFailedLoad("cannot load \"map.bin\": " + reason);
}

TEST_F(LoadFailureTest, MapCellOutsideTheTileSet) {
    SceneRecipe recipe;
    WriteScene(recipe);
    std::vector<uint8_t> map = scene_fixture::MapBytes(recipe);
    const size_t cell = 4 + 2 * (3 * recipe.mapWidth + 5);  // (5, 3)
    map[cell] = 8;                                          // the set has tiles 0 to 7
    map[cell + 1] = 0;
    WriteFile("map.bin", map);
    ExpectFailedLoad("cannot load \"map.bin\": map cell (5, 3) names tile 8; tile.bin has 8 tiles");
}

TEST_F(LoadFailureTest, MapWithoutItsOneTileMargin) {
    SceneRecipe recipe;
    recipe.mapWidth = 11;  // a 40-pixel screen of 4-pixel tiles needs 10 + 2
    WriteScene(recipe);
    ExpectFailedLoad(
        "cannot load \"map.bin\": map is 11 \u00d7 12 tiles; a 40 \u00d7 30 screen needs at least "
        "12 \u00d7 10");
}

// No memory for the scroller is no load failure: the program ends on the
// out-of-memory line, named as the program named itself.
TEST_F(LoadFailureTest, ScrollerThatCannotBeBuiltEndsTheProgram) {
    WriteScene(SceneRecipe{});
    Install(W, H);
    RunFrame();
    EXPECT_EXIT(
        {
            ReportOutOfMemoryAs("demo-test");
            failScrollerAllocation = true;
            RunFrame();
        },
        testing::ExitedWithCode(1), "^demo-test: out of memory while building the scroller");
}

// Tiles whose ring would pass the limit are refused with the sizes, before
// the map is read: a 40 x 30 screen of 1 x 2^22-pixel tiles needs 41 columns
// of 2 x 2^22 lines and the tail, 343,932,969 bytes.
TEST_F(LoadFailureTest, TilesWhoseRingPassesTheLimit) {
    WriteScene(SceneRecipe{});
    std::vector<uint8_t> tiles{0, 22, 1, 0};
    tiles.resize(4 + (size_t{1} << 22), 3);
    WriteFile("tile.bin", tiles);
    ExpectFailedLoad("cannot build the scroller: tiles of 1 \u00d7 4194304 pixels need a ring of "
                     "328 MB, above the limit of 256 MB");
}

}  // namespace
