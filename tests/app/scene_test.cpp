// The scene's record: the paths it reads and what a load that succeeds holds.

#include "app/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/scene_fixture.h"

namespace {

using scene_fixture::SceneRecipe;
using scene_fixture::ScratchDirectory;

TEST(SceneTest, DataFilePathJoinsOnce) {
    const struct {
        const char* directory;
        const char* path;
    } cases[] = {
        {"", "map.bin"},  // the current directory
        {"/home/ann/demo", "/home/ann/demo/map.bin"},
        {"/home/ann/demo/", "/home/ann/demo/map.bin"},
        {"data/set", "data/set/map.bin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataFilePath(c.directory, "map.bin"), c.path) << c.directory;
}

// Every part the frame driver draws with comes from the directory named, read
// for the screen asked for.
TEST(SceneTest, LoadedSceneHoldsTheWholeDataSet) {
    ScratchDirectory data;
    SceneRecipe recipe;
    scene_fixture::WriteScene(data, recipe);
    std::string failure;
    const std::unique_ptr<LoadedScene> scene = LoadScene(data.Path() + "/", 40, 30, &failure);
    ASSERT_NE(scene, nullptr) << failure;
    EXPECT_TRUE(failure.empty());
    EXPECT_EQ(scene->plainSprite->width, recipe.spriteWidth);
    EXPECT_EQ(scene->mirroredSprite->height, recipe.spriteHeight);
    EXPECT_EQ(scene->cornerSprite->width, recipe.cornerWidth);
    for (const RleSprite* sprite : scene->frameSprites) ASSERT_NE(sprite, nullptr);
    const std::vector<uint8_t> palette = scene_fixture::PaletteBytes();
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), scene->palette));
    EXPECT_EQ(scene->tileSet->count, recipe.tileCount);
    EXPECT_EQ(scene->mapPixelWidth, recipe.mapWidth << recipe.widthShift);
    EXPECT_EQ(scene->mapPixelHeight, recipe.mapHeight << recipe.heightShift);
    ASSERT_NE(scene->scroller, nullptr);
}

// A screen the map cannot fill: no record, the map's line.
TEST(SceneTest, MapTooSmallForTheScreenGivesNoRecord) {
    ScratchDirectory data;
    scene_fixture::WriteScene(data, SceneRecipe{});
    std::string failure;
    EXPECT_EQ(LoadScene(data.Path(), 640, 480, &failure), nullptr);
    EXPECT_EQ(failure.rfind("cannot load \"map.bin\": map is 14 \u00d7 12 tiles", 0), 0u)
        << failure;
}

}  // namespace
