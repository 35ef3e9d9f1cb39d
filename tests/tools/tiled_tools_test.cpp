// Export and import against the tools users have: Tiled itself re-saving and
// converting the exported map, tmxrasterizer drawing it, ImageMagick and PIL
// rewriting the pictures. Each result is compared with the data set, or with
// the map drawn here from tile.bin and map.bin through the palette.
// Needs tiled, tmxrasterizer, convert and /usr/bin/python3 with PIL
// (scripts/setup.sh test installs them); Qt runs offscreen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/tools/scene_test_support.h"
#include "tests/tools/tool_test_support.h"

namespace {

using scene_test::ReadRgba;
using scene_test::RgbaImage;
using scene_test::SceneFiles;
using scene_test::Shell;
using scene_test::WriteText;
using tool_test::Get16;
using tool_test::ReadBytes;
using tool_test::ReadText;
using tool_test::RunTool;
using tool_test::Scratch;
using tool_test::ToolRun;

constexpr uint32_t FlipH = 0x80000000u;
constexpr uint32_t FlipV = 0x40000000u;
constexpr uint32_t FlipD = 0x20000000u;

// The map drawn from tile.bin and map.bin through palette.bin.
RgbaImage DrawMap(const std::string& directory) {
    const std::vector<uint8_t> tiles = ReadBytes(directory + "/tile.bin");
    const std::vector<uint8_t> map = ReadBytes(directory + "/map.bin");
    const std::vector<uint8_t> palette = ReadBytes(directory + "/palette.bin");
    const int32_t tileWidth = 1 << tiles.at(0);
    const int32_t tileHeight = 1 << tiles.at(1);
    const int32_t columns = Get16(map, 0);
    const int32_t rows = Get16(map, 2);
    RgbaImage image;
    image.width = columns * tileWidth;
    image.height = rows * tileHeight;
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const int32_t cell = Get16(map, 4 + 2 * static_cast<size_t>(y / tileHeight * columns + x / tileWidth));
            const uint8_t index = tiles.at(4 + static_cast<size_t>(cell) * tileWidth * tileHeight +
                                           (y % tileHeight) * tileWidth + x % tileWidth);
            uint8_t* p = image.At(x, y);
            p[0] = palette.at(3 * index);
            p[1] = palette.at(3 * index + 1);
            p[2] = palette.at(3 * index + 2);
            p[3] = 255;
        }
    }
    return image;
}

void ExpectSamePicture(const RgbaImage& drawn, const RgbaImage& expected) {
    ASSERT_EQ(drawn.width, expected.width);
    ASSERT_EQ(drawn.height, expected.height);
    int64_t differing = 0;
    std::string first;
    for (int32_t y = 0; y < drawn.height; ++y) {
        for (int32_t x = 0; x < drawn.width; ++x) {
            if (std::vector<uint8_t>(drawn.At(x, y), drawn.At(x, y) + 4) !=
                std::vector<uint8_t>(expected.At(x, y), expected.At(x, y) + 4)) {
                if (differing++ == 0) first = std::to_string(x) + ", " + std::to_string(y);
            }
        }
    }
    EXPECT_EQ(differing, 0) << "pixels differ, the first at (" << first << ")";
}

class TiledToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunTool("make " + data.path).status, 0);
        const ToolRun exported = RunTool("export " + data.path + " " + scene.path);
        ASSERT_EQ(exported.status, 0) << exported.err;
    }

    void ExpectImportGivesTheDataSet(const std::string& map, const std::string& options = "") {
        Scratch out;
        const ToolRun imported = RunTool("import " + (scene / map) + " " + out.path + options);
        ASSERT_EQ(imported.status, 0) << map << ": " << imported.err;
        for (const char* name : SceneFiles) {
            EXPECT_EQ(ReadBytes(data / name), ReadBytes(out / name)) << map << ": " << name;
        }
    }

    Scratch data;
    Scratch scene;
};

// Rewrites the CSV layer of scene.tmx as base64 with the given compression.
const char* const RecodeLayer =
    "/usr/bin/python3 -c \"import sys,re,base64,zlib,gzip,struct\n"
    "t=open('scene.tmx').read()\n"
    "csv=re.search(r'<data encoding=.csv.>(.*?)</data>',t,re.S)\n"
    "raw=b''.join(struct.pack('<I',int(v)) for v in csv.group(1).replace(',',' ').split())\n"
    "z=sys.argv[1]\n"
    "b=zlib.compress(raw) if z=='zlib' else gzip.compress(raw)\n"
    "t=t[:csv.start()]+'<data encoding=\\\"base64\\\" compression=\\\"'+z+'\\\">'+"
    "base64.b64encode(b).decode()+'</data>'+t[csv.end():]\n"
    "open(sys.argv[2],'w').write(t)\"";

TEST_F(TiledToolsTest, MapsTiledSavesAndExportsImportToTheSameSixFiles) {
    Shell(scene.path, "tiled --export-map tmx scene.tmx resaved.tmx");
    Shell(scene.path, "tiled --export-map json scene.tmx scene.json");
    Shell(scene.path, "tiled --embed-tilesets --export-map json scene.tmx embedded.tmj");
    for (const char* compression : {"zlib", "gzip"}) {
        const std::string packed = std::string(compression) + ".tmx";
        Shell(scene.path, std::string(RecodeLayer) + " " + compression + " " + packed);
        Shell(scene.path, "tiled --export-map tmx " + packed + " resaved-" + packed);
        // Tiled keeps the layer's format when it saves.
        EXPECT_NE(ReadText(scene / ("resaved-" + packed))
                      .find(std::string("compression=\"") + compression + "\""),
                  std::string::npos);
    }
    for (const char* map : {"resaved.tmx", "scene.json", "resaved-zlib.tmx", "resaved-gzip.tmx"}) {
        ExpectImportGivesTheDataSet(map);
    }

    // Embedding, Tiled counts every slot of the sheet as a tile: the set gains
    // the blank slots after the last tile, and nothing else changes.
    Scratch out;
    const ToolRun imported = RunTool("import " + (scene / "embedded.tmj") + " " + out.path);
    ASSERT_EQ(imported.status, 0) << imported.err;
    for (const char* name : SceneFiles) {
        if (std::string(name) == "tile.bin") continue;
        EXPECT_EQ(ReadBytes(data / name), ReadBytes(out / name)) << name;
    }
    const std::vector<uint8_t> tiles = ReadBytes(data / "tile.bin");
    const std::vector<uint8_t> embedded = ReadBytes(out / "tile.bin");
    const int32_t count = Get16(tiles, 2);
    const int32_t slots = (count + 15) / 16 * 16;
    ASSERT_EQ(Get16(embedded, 2), slots);
    ASSERT_EQ(embedded.size(), 4 + static_cast<size_t>(slots) * 256);
    EXPECT_TRUE(std::equal(tiles.begin() + 4, tiles.end(), embedded.begin() + 4));
    EXPECT_TRUE(std::all_of(embedded.begin() + static_cast<ptrdiff_t>(tiles.size()), embedded.end(),
                            [](uint8_t pixel) { return pixel == 0; }));
}

TEST_F(TiledToolsTest, TmxRasterizerDrawsTheExportedMapAsTheDemoHasIt) {
    Shell(scene.path, "tmxrasterizer scene.tmx drawn.png");
    ExpectSamePicture(ReadRgba(scene / "drawn.png"), DrawMap(data.path));
}

TEST_F(TiledToolsTest, FlippedCellsImportAsTiledDrawsThem) {
    // The first row of cells through every flip Tiled offers, on several tiles.
    const std::vector<uint32_t> flips = {FlipH, FlipV, FlipD, FlipH | FlipV, FlipH | FlipD,
                                         FlipV | FlipD, FlipH | FlipV | FlipD};
    std::string tmx = ReadText(scene / "scene.tmx");
    size_t at = tmx.find("<data encoding=\"csv\">\n") + 22;
    for (int c = 0; c < 40; ++c) {
        const size_t comma = tmx.find(',', at);
        const uint32_t gid = static_cast<uint32_t>(std::stoul(tmx.substr(at, comma - at)));
        const std::string value = std::to_string(gid | flips[static_cast<size_t>(c) % flips.size()]);
        tmx.replace(at, comma - at, value);
        at += value.size() + 1;
    }
    WriteText(scene / "flipped.tmx", tmx);
    Shell(scene.path, "tmxrasterizer flipped.tmx drawn.png");
    Scratch out;
    const ToolRun imported = RunTool("import " + (scene / "flipped.tmx") + " " + out.path);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_GT(Get16(ReadBytes(out / "tile.bin"), 2), Get16(ReadBytes(data / "tile.bin"), 2));
    ExpectSamePicture(ReadRgba(scene / "drawn.png"), DrawMap(out.path));
}

TEST_F(TiledToolsTest, PicturesRewrittenByImageMagickAndPilImportAsTheOriginals) {
    // ImageMagick keeps the sheet indexed but with its own, shorter palette;
    // veltor becomes RGBA; PIL writes korea as RGBA and rimbo as its own
    // indexed PNG with the transparent entry it read.
    Shell(scene.path, "convert tiles.png -type Palette PNG8:tiles.png");
    Shell(scene.path, "convert veltor.png PNG32:veltor.png");
    Shell(scene.path,
          "/usr/bin/python3 -c \"from PIL import Image\n"
          "Image.open('korea.png').convert('RGBA').save('korea.png')\n"
          "Image.open('rimbo.png').save('rimbo.png')\"");
    const std::vector<uint8_t> sheet = ReadBytes(scene / "tiles.png");
    ASSERT_GT(sheet.size(), 26u);
    EXPECT_EQ(sheet[25], 3) << "ImageMagick's sheet is no longer indexed";
    EXPECT_EQ(ReadBytes(scene / "veltor.png").at(25), 6) << "veltor.png is not RGBA";
    ExpectImportGivesTheDataSet("scene.tmx");
}

}  // namespace
