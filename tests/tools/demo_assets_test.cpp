// demo-assets make, check and render as a user runs them: exit statuses, the
// lines they print, and the files they write.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/bitmap8.h"
#include "assets/data_files.h"
#include "tests/tools/tool_test_support.h"

namespace {

using tool_test::Get16;
using tool_test::Lines;
using tool_test::ReadBytes;
using tool_test::RunTool;
using tool_test::Scratch;
using tool_test::ToolRun;
using tool_test::WriteBytes;

const char* const SceneFiles[] = {"veltor.bmp",  "korea.bmp", "rimbo.bin",
                                  "palette.bin", "tile.bin",  "map.bin"};

// The line a reader's rejection makes, with the reader run from inside the
// data directory as the tool runs it, so the reason's words are its own.
template <typename Reader>
std::string ReaderLine(const std::string& directory, const char* fileName, Reader reader) {
    char here[4096];
    EXPECT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(chdir(directory.c_str()), 0);
    std::string reason;
    const auto* loaded = reader(fileName, &reason);
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(chdir(here), 0);
    return std::string("cannot load \"") + fileName + "\": " + reason;
}

class DemoAssetsTest : public ::testing::Test {
protected:
    void MakeData() {
        const ToolRun made = RunTool("make " + data.path);
        ASSERT_EQ(made.status, 0) << made.err;
        for (const char* name : SceneFiles) ASSERT_FALSE(ReadBytes(data / name).empty()) << name;
    }
    std::vector<std::string> CheckLines(int expectedStatus) {
        const ToolRun checked = RunTool("check " + data.path);
        EXPECT_EQ(checked.status, expectedStatus) << checked.out << checked.err;
        const std::vector<std::string> lines = Lines(checked.out);
        EXPECT_EQ(lines.size(), 6u) << checked.out;
        return lines;
    }

    Scratch data;
};

TEST_F(DemoAssetsTest, MadeDataPassesCheckWithOneLinePerFile) {
    MakeData();
    const std::vector<std::string> lines = CheckLines(0);
    ASSERT_EQ(lines.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i].rfind(std::string(SceneFiles[i]) + ": ", 0), 0u) << lines[i];
    }
    // The map's line agrees with the file.
    const std::vector<uint8_t> map = ReadBytes(data / "map.bin");
    const int32_t width = Get16(map, 0);
    const int32_t height = Get16(map, 2);
    int32_t smallest = INT16_MAX;
    int32_t largest = INT16_MIN;
    for (int32_t i = 0; i < width * height; ++i) {
        smallest = std::min(smallest, Get16(map, 4 + 2 * i));
        largest = std::max(largest, Get16(map, 4 + 2 * i));
    }
    EXPECT_EQ(lines[5], "map.bin: " + std::to_string(width) + " \u00d7 " + std::to_string(height) +
                            " tiles, cells " + std::to_string(smallest) + " to " +
                            std::to_string(largest));
    EXPECT_EQ(lines[4].rfind("tile.bin: " + std::to_string(Get16(ReadBytes(data / "tile.bin"), 2)) +
                                 " tiles of ",
                             0),
              0u)
        << lines[4];
}

TEST_F(DemoAssetsTest, MakeIsDeterministic) {
    MakeData();
    Scratch again;
    ASSERT_EQ(RunTool("make " + again.path).status, 0);
    for (const char* name : SceneFiles)
        EXPECT_EQ(ReadBytes(data / name), ReadBytes(again / name)) << name;
}

TEST_F(DemoAssetsTest, CheckPrintsTheProgramsLineForEachRejectedFile) {
    MakeData();
    std::vector<uint8_t> map = ReadBytes(data / "map.bin");
    const std::vector<uint8_t> tiles = ReadBytes(data / "tile.bin");
    const int32_t tileCount = Get16(tiles, 2);
    const int32_t width = Get16(map, 0);

    // A cell naming the tile one past the set's last.
    std::vector<uint8_t> badCell = map;
    const size_t cell = 4 + 2 * static_cast<size_t>(2 * width + 7);  // (7, 2)
    badCell[cell] = static_cast<uint8_t>(tileCount);
    badCell[cell + 1] = static_cast<uint8_t>(tileCount >> 8);
    WriteBytes(data / "map.bin", badCell);
    EXPECT_EQ(CheckLines(1)[5], "cannot load \"map.bin\": map cell (7, 2) names tile " +
                                    std::to_string(tileCount) + "; tile.bin has " +
                                    std::to_string(tileCount) + " tiles");

    // A map too small for the larger screen.
    const int32_t tileWidth = 1 << tiles[0];
    const int32_t tileHeight = 1 << tiles[1];
    WriteBytes(data / "map.bin", {3, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(CheckLines(1)[5],
              "cannot load \"map.bin\": map is 3 \u00d7 2 tiles; a 640 \u00d7 480 screen needs at "
              "least " +
                  std::to_string((640 + tileWidth - 1) / tileWidth + 2) + " \u00d7 " +
                  std::to_string((480 + tileHeight - 1) / tileHeight + 2));

    // A file the reader rejects, and the others still reported.
    map.resize(map.size() / 2);
    WriteBytes(data / "map.bin", map);
    std::vector<std::string> lines = CheckLines(1);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5], ReaderLine(data.path, "map.bin", LoadTileMap));
    EXPECT_EQ(lines[0].rfind("veltor.bmp: ", 0), 0u);

    // A missing tile set; the map is still described, unchecked.
    ASSERT_EQ(RunTool("make " + data.path).status, 0);
    ASSERT_EQ(std::remove((data / "tile.bin").c_str()), 0);
    lines = CheckLines(1);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], ReaderLine(data.path, "tile.bin", LoadTileSet));
    EXPECT_EQ(lines[5].rfind("map.bin: ", 0), 0u);
    EXPECT_NE(lines[5].find("not checked against tile.bin"), std::string::npos) << lines[5];

    // A bitmap that is no BMP.
    WriteBytes(data / "korea.bmp", {'P', 'K', 3, 4});
    lines = CheckLines(1);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], ReaderLine(data.path, "korea.bmp", [](const char* f, std::string* r) {
                  return LoadBitmap8(f, r);
              }));
}

TEST_F(DemoAssetsTest, RenderWritesTheImageRelativeToWhereItRuns) {
    MakeData();
    Scratch here;
    const ToolRun run = RunTool("render " + data.path + " frame.bmp --frames 3", here.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty());
    EXPECT_FALSE(ReadBytes(here / "frame.bmp").empty());
    EXPECT_TRUE(ReadBytes(data / "frame.bmp").empty());
    const tool_test::Picture picture = tool_test::ParseBmp8(ReadBytes(here / "frame.bmp"));
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
}

TEST_F(DemoAssetsTest, RenderFailuresEndWithOneLine) {
    MakeData();
    Scratch empty;
    Scratch out;
    const std::vector<uint8_t> map = ReadBytes(data / "map.bin");
    const std::vector<uint8_t> tiles = ReadBytes(data / "tile.bin");
    const int32_t mapWidth = Get16(map, 0);
    const int32_t mapHeight = Get16(map, 2);
    const int32_t mapPixelWidth = mapWidth << tiles.at(0);
    const int32_t tileHeight = 1 << tiles.at(1);
    struct Case {
        std::string arguments;
        int status;
        std::string line;  // all of standard error
    };
    const Case cases[] = {
        {"render " + (empty / "none") + " " + (out / "a.bmp"), 1,
         "demo-assets: cannot enter \"" + (empty / "none") + "\": No such file or directory"},
        {"render " + empty.path + " " + (out / "a.bmp"), 1,
         "demo-assets: " +
             ReaderLine(empty.path, "veltor.bmp",
                        [](const char* f, std::string* r) { return LoadBitmap8(f, r); })},
        {"render " + data.path + " " + (out / "a.bmp") + " --frames 5 --hold escape@3-3", 1,
         "demo-assets: escape ends the scene at frame 3, before frame 5"},
        // A screen as wide as the whole map leaves no margin for the view.
        {"render " + data.path + " " + (out / "a.bmp") + " --size " +
             std::to_string(mapPixelWidth) + "x100",
         1,
         "demo-assets: cannot load \"map.bin\": map is " + std::to_string(mapWidth) + " \u00d7 " +
             std::to_string(mapHeight) + " tiles; a " + std::to_string(mapPixelWidth) +
             " \u00d7 100 screen needs at least " + std::to_string(mapWidth + 2) + " \u00d7 " +
             std::to_string((100 + tileHeight - 1) / tileHeight + 2)},
        {"render " + data.path + " " + (empty / "none/a.bmp"), 1,
         "demo-assets: cannot write \"" + (empty / "none/a.bmp") + "\": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.status, c.status);
        const std::vector<std::string> lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_EQ(lines[0], c.line);
    }
    // The frame in which escape is seen is still presented.
    EXPECT_EQ(
        RunTool("render " + data.path + " " + (out / "b.bmp") + " --frames 3 --hold escape@3-3")
            .status,
        0);
}

TEST_F(DemoAssetsTest, BadArgumentsPrintUsage) {
    const std::string render = "render /tmp x.bmp ";
    const std::string cases[] = {
        "",
        "paint /tmp",
        "make",
        "make a b",
        "check",
        "render /tmp",
        render + "--size 0x10",
        render + "--size 640",
        render + "--size 32768x10",
        render + "--frames 0",
        render + "--frames 1e3",
        render + "--mouse -1,0",
        render + "--mouse 65536,0",
        render + "--hold jump@1-2",
        render + "--hold left@5-3",
        render + "--hold left@0-3",
        render + "--hold left",
        render + "--colour red",
        render + "--frames",
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: demo-assets "), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

}  // namespace
