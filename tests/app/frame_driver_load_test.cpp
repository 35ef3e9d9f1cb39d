// The load failing at each of its steps: the reason line, what was built in
// the meantime, its release on the next call, and no frame at all. The test
// build's leak checker catches anything the stop step forgets.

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

// How far the load got before it failed; each stage includes the ones before.
enum Built {
    Nothing,
    SweepingSprites,
    CornerSprite,
    Animation,
    PaletteSet,
    Tiles,
    Map,
};

template <typename Reader>
std::string ReaderLine(const char* fileName, Reader reader) {
    std::string reason;
    EXPECT_EQ(reader(fileName, &reason), nullptr);
    return std::string("cannot load \"") + fileName + "\": " + reason;
}

std::string MissingLine(const char* fileName) {
    const std::string name = fileName;
    if (name == "veltor.bmp" || name == "korea.bmp") {
        return ReaderLine(fileName,
                          [](const char* f, std::string* r) { return LoadBitmap8(f, r); });
    }
    if (name == "rimbo.bin") {
        return ReaderLine(fileName,
                          [](const char* f, std::string* r) { return LoadAnimationStrip(f, r); });
    }
    if (name == "palette.bin") {
        return ReaderLine(fileName,
                          [](const char* f, std::string* r) { return LoadPalette(f, r); });
    }
    if (name == "tile.bin") {
        return ReaderLine(fileName,
                          [](const char* f, std::string* r) { return LoadTileSet(f, r); });
    }
    return ReaderLine(fileName, [](const char* f, std::string* r) { return LoadTileMap(f, r); });
}

class LoadFailureTest : public SceneTest {
protected:
    void ExpectBuilt(Built built) {
        EXPECT_EQ(demoState.plainSprite != nullptr, built >= SweepingSprites);
        EXPECT_EQ(demoState.mirroredSprite != nullptr, built >= SweepingSprites);
        EXPECT_EQ(demoState.cornerSprite != nullptr, built >= CornerSprite);
        EXPECT_EQ(demoState.rawFrames != nullptr, built >= Animation);
        for (const RleSprite* sprite : demoState.frameSprites) {
            EXPECT_EQ(sprite != nullptr, built >= Animation);
        }
        EXPECT_EQ(demoState.tileSet != nullptr, built >= Tiles);
        EXPECT_EQ(demoState.tileMap != nullptr, built >= Map);
        EXPECT_EQ(demoState.scroller, nullptr);
    }
    // The load fails on the same call, releases on the next, draws nothing.
    void ExpectFailedLoad(const std::string& line, Built built) {
        Install(W, H);
        StartAndLoad();
        EXPECT_EQ(demoState.state, FrameState::Stop);
        EXPECT_EQ(loadFailure, line);
        EXPECT_EQ(running, 1);
        ExpectBuilt(built);
        EXPECT_EQ(CountOf(Call::SetPalette), built >= PaletteSet ? 1u : 0u);

        RunFrame();
        EXPECT_EQ(running, 0);
        EXPECT_EQ(demoState.state, FrameState::Stop);
        ExpectBuilt(Nothing);
        EXPECT_EQ(demoState.rawFrames, nullptr);
        EXPECT_EQ(CountOf(Call::Present), 0u);
        EXPECT_EQ(CountOf(Call::BeginFrame), 0u);
        EXPECT_EQ(CountOf(Call::DrawImage) + CountOf(Call::DrawSprite), 0u);
        EXPECT_TRUE(keys->queries.empty());
    }
};

TEST_F(LoadFailureTest, EachMissingFileStopsTheLoadAtItsStep) {
    struct Case {
        const char* missing;
        Built built;
    };
    const Case cases[] = {
        {"veltor.bmp", Nothing},    {"korea.bmp", SweepingSprites}, {"rimbo.bin", CornerSprite},
        {"palette.bin", Animation}, {"tile.bin", PaletteSet},       {"map.bin", Tiles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        scene_fixture::WriteScene(SceneRecipe{});
        ASSERT_EQ(std::remove(c.missing), 0);
        const std::string line = MissingLine(c.missing);
        ASSERT_NE(line, std::string("cannot load \"") + c.missing + "\": ");  // a reason is given
        ExpectFailedLoad(line, c.built);
        TearDown();
        SetUp();
    }
}

TEST_F(LoadFailureTest, ReaderRejectionKeepsTheReadersReason) {
    scene_fixture::WriteScene(SceneRecipe{});
    std::vector<uint8_t> map = scene_fixture::MapBytes(SceneRecipe{});
    map.resize(map.size() - 5);
    scene_fixture::WriteFile("map.bin", map);
    ExpectFailedLoad(MissingLine("map.bin"), Tiles);
}

TEST_F(LoadFailureTest, MapCellOutsideTheTileSet) {
    SceneRecipe recipe;
    scene_fixture::WriteScene(recipe);
    std::vector<uint8_t> map = scene_fixture::MapBytes(recipe);
    const size_t cell = 4 + 2 * (3 * recipe.mapWidth + 5);  // (5, 3)
    map[cell] = 8;                                          // the set has tiles 0 to 7
    map[cell + 1] = 0;
    scene_fixture::WriteFile("map.bin", map);
    ExpectFailedLoad("cannot load \"map.bin\": map cell (5, 3) names tile 8; tile.bin has 8 tiles",
                     Map);
}

TEST_F(LoadFailureTest, MapWithoutItsOneTileMargin) {
    SceneRecipe recipe;
    recipe.mapWidth = 11;  // a 40-pixel screen of 4-pixel tiles needs 10 + 2
    scene_fixture::WriteScene(recipe);
    ExpectFailedLoad(
        "cannot load \"map.bin\": map is 11 \u00d7 12 tiles; a 40 \u00d7 30 screen needs at least "
        "12 \u00d7 10",
        Map);
}

// No memory for the scroller is no load failure: the program ends on the
// out-of-memory line, named as the program named itself.
TEST_F(LoadFailureTest, ScrollerThatCannotBeBuiltEndsTheProgram) {
    scene_fixture::WriteScene(SceneRecipe{});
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
    scene_fixture::WriteScene(SceneRecipe{});
    std::vector<uint8_t> tiles{0, 22, 1, 0};
    tiles.resize(4 + (size_t{1} << 22), 3);
    scene_fixture::WriteFile("tile.bin", tiles);
    ExpectFailedLoad("cannot build the scroller: tiles of 1 \u00d7 4194304 pixels need a ring of "
                     "328 MB, above the limit of 256 MB",
                     Tiles);
}

}  // namespace
