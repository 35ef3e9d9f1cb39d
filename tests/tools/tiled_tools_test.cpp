// Export and import against the tools users have: Tiled itself re-saving and
// converting the exported map, tmxrasterizer drawing it, ImageMagick and PIL
// rewriting the pictures and making new tile sets. Each result is compared
// with the data set, or with the map drawn here from tile.bin and map.bin
// through the palette.
// Needs tiled, tmxrasterizer, convert and /usr/bin/python3 with PIL
// (scripts/setup.sh test installs them); Qt runs offscreen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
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
using scene_test::Replaced;
using tool_test::Get16;
using tool_test::Lines;
using tool_test::ReadBytes;
using tool_test::RunTool;
using tool_test::ToolRun;

// Tiled keeps a cell's flips in the top three bits of its gid, so a flip is added by OR: 305 |
// FlipH is still tile 305, mirrored left to right. FlipD swaps the tile's axes, and together the
// three give rotations too.
constexpr uint32_t FlipH = 0x80000000u;
constexpr uint32_t FlipV = 0x40000000u;
constexpr uint32_t FlipD = 0x20000000u;

// The map drawn from tile.bin and map.bin through palette.bin.
RgbaImage DrawMap(const std::string& directory) {
    // As read here, tile.bin has a header of 4 bytes and then one palette index per pixel, tile
    // after tile. map.bin has its columns and rows as 16-bit numbers and then one 16-bit tile
    // index per cell, row by row.
    const std::vector<uint8_t> tiles = ReadBytes(directory + "/tile.bin");
    const std::vector<uint8_t> map = ReadBytes(directory + "/map.bin");
    const std::vector<uint8_t> palette = ReadBytes(directory + "/palette.bin");
    // The header stores the sizes as powers of two: a 4 means 16 pixels.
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
            // Finds the cell under the pixel. With 16 x 16 tiles and 40 columns, pixel (35, 17) is
            // in row 1, column 2, so cell 42, at byte 4 + 84 = 88. Inside that tile it is pixel 1
            // * 16 + 3 = 19.
            const int32_t cell = Get16(map, 4 + 2 * static_cast<size_t>(y / tileHeight * columns + x / tileWidth));
            const uint8_t index = tiles.at(4 + static_cast<size_t>(cell) * tileWidth * tileHeight +
                                           (y % tileHeight) * tileWidth + x % tileWidth);
            uint8_t* p = image.At(x, y);
            // The palette has three bytes per entry, used as they are. Alpha is 255 throughout, so
            // a transparent pixel in a picture under test counts as a difference.
            p[0] = palette.at(3 * index);
            p[1] = palette.at(3 * index + 1);
            p[2] = palette.at(3 * index + 2);
            p[3] = 255;
        }
    }
    return image;
}

// Sizes are checked first, because the loops use the drawn picture's size to index both. Differing
// pixels are counted and reported once with the first position, instead of one failure per pixel.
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

// The tile at index in a tile.bin of 16 x 16 tiles.
std::vector<uint8_t> Tile(const std::vector<uint8_t>& tiles, int32_t index) {
    // Skips the 4-byte header; each tile takes 16 * 16 = 256 bytes. The index must be below the
    // file's tile count.
    const auto begin = tiles.begin() + 4 + static_cast<ptrdiff_t>(index) * 256;
    return std::vector<uint8_t>(begin, begin + 256);
}

// The map's CSV data with each gid passed through change.
std::string ChangeCells(std::string tmx, const std::function<std::string(uint32_t)>& change) {
    // Needs the layer as the export writes it, with a line break after the opening tag and another
    // after the last value. The new text is gathered apart and put in at the end, so the positions
    // found in tmx stay valid while the lengths of the values change.
    const std::string open = "<data encoding=\"csv\">\n";
    const size_t begin = tmx.find(open) + open.size();
    const size_t end = tmx.find("</data>", begin);
    std::string csv;
    size_t at = begin;
    while (at < end) {
        if (tmx[at] == '\n') {  // rows end after their comma
            csv += tmx[at++];
            continue;
        }
        // A value ends at a comma or, for the last one, at the line break. That character is
        // copied along, so the layout of the rows is kept.
        const size_t stop = tmx.find_first_of(",\n", at);
        csv += change(static_cast<uint32_t>(std::stoul(tmx.substr(at, stop - at)))) + tmx[stop];
        at = stop + 1;
    }
    return tmx.replace(begin, end - begin, csv);
}

// Gives each test a new data set in data and its export in scene. Tests change files in scene
// freely and leave data alone, since it is what imports are compared with.
class TiledToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The export reads what make wrote, so the order matters. A failed assertion here keeps
        // the test body from running on missing files.
        ASSERT_EQ(RunTool("make " + data.path).status, 0);
        const ToolRun exported = RunTool("export " + data.path + " " + scene.path);
        ASSERT_EQ(exported.status, 0) << exported.err;
    }

    // The warnings of the import, which must give the data set.
    std::vector<std::string> ExpectImportGivesTheDataSet(const std::string& map,
                                                         const std::string& options = "") {
        // A new output directory for each call, so files of an earlier import cannot satisfy the
        // comparison, which is byte for byte. options is appended directly to the path and has to
        // begin with a space.
        Scratch out;
        const ToolRun imported = RunTool("import " + (scene / map) + " " + out.path + options);
        EXPECT_EQ(imported.status, 0) << map << ": " << imported.err;
        for (const char* name : SceneFiles) {
            EXPECT_EQ(ReadBytes(data / name), ReadBytes(out / name)) << map << ": " << name;
        }
        return Lines(imported.err);
    }

    // "demo-assets: warning: SCENE/map: " and the rest.
    std::string Warning(const std::string& map, const std::string& rest) const {
        return "demo-assets: warning: " + (scene / map) + ": " + rest;
    }

    // The map's first cells set to the gids, as text.
    void WriteMapWithFirstCells(const std::string& file, const std::string& tmx,
                                const std::vector<uint32_t>& gids) {
        // The counter lives outside the lambda, which is called once per cell in map order. Cells
        // past the end of gids keep their own.
        size_t cell = 0;
        WriteText(scene / file, ChangeCells(tmx, [&](uint32_t gid) {
                      return std::to_string(cell < gids.size() ? gids[cell++] : gid);
                  }));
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
        // The compression and the output name become the script's two arguments, and scene.tmx
        // itself stays as it was.
        Shell(scene.path, std::string(RecodeLayer) + " " + compression + " " + packed);
        Shell(scene.path, "tiled --export-map tmx " + packed + " resaved-" + packed);
        // Tiled keeps the layer's format when it saves.
        EXPECT_NE(ReadFile(scene / ("resaved-" + packed))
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
    // Rounds up to whole rows of 16 tiles: 131 tiles give 146 / 16 * 16 = 144 slots.
    const int32_t slots = (count + 15) / 16 * 16;
    ASSERT_EQ(Get16(embedded, 2), slots);
    ASSERT_EQ(embedded.size(), 4 + static_cast<size_t>(slots) * 256);
    // Starts past the header, because the tile counts in the two headers differ.
    EXPECT_TRUE(std::equal(tiles.begin() + 4, tiles.end(), embedded.begin() + 4));
    EXPECT_TRUE(std::all_of(embedded.begin() + static_cast<ptrdiff_t>(tiles.size()), embedded.end(),
                            [](uint8_t pixel) { return pixel == 0; }));
}

TEST_F(TiledToolsTest, TmxRasterizerDrawsTheExportedMapAsTheDemoHasIt) {
    // The picture is drawn by Tiled's own tool from the exported files and compared with one drawn
    // here from the binary files, so the importer has no part in it.
    Shell(scene.path, "tmxrasterizer scene.tmx drawn.png");
    ExpectSamePicture(ReadRgba(scene / "drawn.png"), DrawMap(data.path));
}

TEST_F(TiledToolsTest, FlippedCellsImportAsTiledDrawsThem) {
    // The first row of cells through every flip Tiled offers, on several tiles.
    const std::vector<uint32_t> flips = {FlipH, FlipV, FlipD, FlipH | FlipV, FlipH | FlipD,
                                         FlipV | FlipD, FlipH | FlipV | FlipD};
    std::string tmx = ReadFile(scene / "scene.tmx");
    // 22 is the length of the tag with its line break, so at stands on the first gid.
    size_t at = tmx.find("<data encoding=\"csv\">\n") + 22;
    for (int c = 0; c < 40; ++c) {
        const size_t comma = tmx.find(',', at);
        const uint32_t gid = static_cast<uint32_t>(std::stoul(tmx.substr(at, comma - at)));
        // Seven flips taken in turn over 40 cells, so each occurs at least five times, and on
        // different tiles where the map's row varies.
        const std::string value = std::to_string(gid | flips[static_cast<size_t>(c) % flips.size()]);
        tmx.replace(at, comma - at, value);
        // Steps over the new value and its comma; the value is usually longer than the old one, as
        // a flip bit adds digits.
        at += value.size() + 1;
    }
    WriteText(scene / "flipped.tmx", tmx);
    Shell(scene.path, "tmxrasterizer flipped.tmx drawn.png");
    Scratch out;
    const ToolRun imported = RunTool("import " + (scene / "flipped.tmx") + " " + out.path);
    ASSERT_EQ(imported.status, 0) << imported.err;
    // A flipped cell needs a tile with its pixels already turned, so the imported set must have
    // grown. The picture check below shows that they were turned the right way.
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
    // Byte 25 of a PNG is the colour type: 8 bytes of signature, 8 of chunk length and name, 8 of
    // width and height and one of bit depth come before it. 3 is indexed and 6 is RGBA, so these
    // checks confirm that the tools really changed the format.
    const std::vector<uint8_t> sheet = ReadBytes(scene / "tiles.png");
    ASSERT_GT(sheet.size(), 26u);
    EXPECT_EQ(sheet[25], 3) << "ImageMagick's sheet is no longer indexed";
    EXPECT_EQ(ReadBytes(scene / "veltor.png").at(25), 6) << "veltor.png is not RGBA";
    // The sheet's own palette is now a different one, and still the files must match byte for
    // byte, so pixels have to be matched by colour and not by the PNG's index.
    ExpectImportGivesTheDataSet("scene.tmx");
}

TEST_F(TiledToolsTest, TheMapInNestedGroupsImportsPastHiddenLayersAsTiledDrawsIt) {
    // A hidden layer of one tile first, the map two groups deep, and a
    // visible layer of another tile in a hidden group: Tiled draws the map.
    std::string tmx = ReadFile(scene / "scene.tmx");
    const size_t layer = tmx.find(" <layer");
    const std::string mapLayer = tmx.substr(layer, tmx.find("</map>") - layer);
    // Copies the map's layer under other attributes and fills it with one gid, so taking the wrong
    // layer would show in map.bin as well as in the picture.
    const auto tileLayer = [&](const std::string& attributes, uint32_t gid) {
        return ChangeCells(Replaced(mapLayer, "id=\"1\" name=\"map\"", attributes),
                           [gid](uint32_t) { return std::to_string(gid); });
    };
    tmx = tmx.substr(0, layer) + tileLayer("id=\"2\" name=\"draft\" visible=\"0\"", 5) +
          " <group id=\"3\" name=\"world\">\n <group id=\"4\" name=\"terrain\">\n" + mapLayer +
          " </group>\n </group>\n <group id=\"5\" name=\"old\" visible=\"0\">\n" +
          tileLayer("id=\"6\" name=\"v1\"", 7) + " </group>\n</map>\n";
    // The layers and groups use ids up to 6, so the next free id is 7.
    WriteText(scene / "grouped.tmx", Replaced(tmx, "nextlayerid=\"2\"", "nextlayerid=\"7\""));
    Shell(scene.path, "tiled --export-map tmx grouped.tmx resaved.tmx");
    Shell(scene.path, "tiled --export-map json grouped.tmx grouped.tmj");
    const std::string resaved = ReadFile(scene / "resaved.tmx");
    // Confirms that Tiled kept the groups when saving; otherwise resaved.tmx would not test
    // nesting.
    EXPECT_NE(resaved.find("<group id=\"4\" name=\"terrain\">"), std::string::npos) << resaved.substr(0, 600);

    Shell(scene.path, "tmxrasterizer grouped.tmx drawn.png");
    ExpectSamePicture(ReadRgba(scene / "drawn.png"), DrawMap(data.path));
    for (const char* map : {"grouped.tmx", "resaved.tmx", "grouped.tmj"}) {
        const std::string taken = " ignored; the map is the first visible tile layer, \"map\"";
        // Two warnings in document order and no others; the groups around the map's layer draw
        // none.
        EXPECT_EQ(ExpectImportGivesTheDataSet(map),
                  (std::vector<std::string>{
                      Warning(map, "layer \"draft\" (tile layer, hidden)" + taken),
                      Warning(map, "layer \"v1\" (tile layer in group \"old\", hidden)" + taken)}));
    }
}

TEST_F(TiledToolsTest, SeveralTileSetsAndACollectionMergeInGidOrderAsTiledDrawsThem) {
    // The sheet's second row as a tile set of its own, two of its tiles as a
    // collection of single images with ids 0 and 5; gaps between the sets.
    Shell(scene.path, "convert tiles.png -crop 256x16+0+16 +repage props.png && "
                      "convert tiles.png -crop 16x16+128+32 +repage item-a.png && "
                      "convert tiles.png -crop 16x16+144+32 +repage item-b.png");
    WriteText(scene / "props.tsx",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\" name=\"props\" "
              "tilewidth=\"16\" tileheight=\"16\" tilecount=\"16\" columns=\"16\">\n"
              " <image source=\"props.png\" width=\"256\" height=\"16\"/>\n</tileset>\n");
    // A collection has columns 0 and one picture per tile. tilecount is 2, the number of pictures,
    // although the ids run up to 5.
    WriteText(scene / "items.tsx",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\" name=\"items\" "
              "tilewidth=\"16\" tileheight=\"16\" tilecount=\"2\" columns=\"0\">\n"
              " <grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>\n"
              " <tile id=\"0\"><image width=\"16\" height=\"16\" source=\"item-a.png\"/></tile>\n"
              " <tile id=\"5\"><image width=\"16\" height=\"16\" source=\"item-b.png\"/></tile>\n"
              "</tileset>\n");
    // The set with first gid 300 is written before the one with 200, so the import has to order
    // them by gid and not by their place in the file.
    const std::string tmx = Replaced(ReadFile(scene / "scene.tmx"), " <layer",
                                     " <tileset firstgid=\"300\" source=\"items.tsx\"/>\n"
                                     " <tileset firstgid=\"200\" source=\"props.tsx\"/>\n <layer");
    // Covers the first and last tile of props, both tiles of items, a flipped one and a tile of
    // the sheet.
    WriteMapWithFirstCells("sets.tmx", tmx, {200, 215, 300, 305, 305 | FlipH, 1});
    Shell(scene.path, "tiled --embed-tilesets --export-map json sets.tmx embedded.tmj");
    Shell(scene.path, "tmxrasterizer sets.tmx drawn.png");
    const RgbaImage drawn = ReadRgba(scene / "drawn.png");

    Scratch out;
    const ToolRun imported = RunTool("import " + (scene / "sets.tmx") + " " + out.path);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err, "");
    const std::vector<uint8_t> tiles = ReadBytes(data / "tile.bin");
    const std::vector<uint8_t> merged = ReadBytes(out / "tile.bin");
    // 131 tiles of the sheet, 16 of props, 2 of items and one made for the flipped cell.
    ASSERT_EQ(Get16(merged, 2), 131 + 16 + 2 + 1);
    EXPECT_TRUE(std::equal(tiles.begin() + 4, tiles.end(), merged.begin() + 4));
    for (int32_t t = 0; t < 16; ++t) EXPECT_EQ(Tile(merged, 131 + t), Tile(tiles, 16 + t)) << t;
    // item-a was cut at column 8 of row 2, so it is tile 2 * 16 + 8 = 40, and item-b is its right
    // neighbour.
    EXPECT_EQ(Tile(merged, 147), Tile(tiles, 40));
    EXPECT_EQ(Tile(merged, 148), Tile(tiles, 41));
    const std::vector<uint8_t> cells = ReadBytes(out / "map.bin");
    // Gaps between gids vanish: 200 and 215 become 131 and 146, and 300 becomes 147. 305 is id 5,
    // but as the second picture it becomes 148; its mirrored copy is 149, and gid 1 is tile 0.
    const std::vector<int32_t> first = {131, 146, 147, 148, 149, 0};
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(Get16(cells, 4 + 2 * i), first[i]) << i;
    ExpectSamePicture(drawn, DrawMap(out.path));

    // Embedded in Tiled's JSON, the first set counts the sheet's blank slots
    // too; the map is drawn the same.
    Scratch json;
    const ToolRun fromJson = RunTool("import " + (scene / "embedded.tmj") + " " + json.path);
    ASSERT_EQ(fromJson.status, 0) << fromJson.err;
    // The sheet now counts 144 slots instead of 131, which moves the later tiles by 13, so
    // pictures are compared and not indices.
    EXPECT_EQ(Get16(ReadBytes(json / "tile.bin"), 2), 144 + 16 + 2 + 1);
    ExpectSamePicture(drawn, DrawMap(json.path));
}

// The first six rows of eight tiles of the exported sheet in a sheet with
// pixels to spare, and the map's cells brought within them.
struct SpareSheet {
    const char* name;
    int32_t margin;
    int32_t spacing;
    const char* make;  // the command that makes spare.png from tiles.png
    // The text after the scene directory; the test puts the program's prefix and that path in
    // front.
    const char* warning;
};

// The first sheet has 138 - 8 * 16 = 10 and 103 - 6 * 16 = 7 pixels to spare. In the second, tiles
// stand 17 apart and the margin of 2 counts on both sides: 2 + 8 * 17 - 1 + 2 = 139 of 144 columns
// and 105 of 108 rows are used, leaving 5 and 3.
const SpareSheet SpareSheets[] = {
    {"cut by ImageMagick", 0, 0, "convert tiles.png -crop 138x103+0+0 +repage spare.png",
     "spare.png: the sheet is 138 \u00d7 103 pixels; as Tiled does, the import takes its 8 \u00d7 6 "
     "whole tiles of 16 \u00d7 16 and leaves out 10 pixels at the right and 7 at the bottom"},
    {"laid out by PIL with margin and spacing", 2, 1,
     "/usr/bin/python3 -c \"from PIL import Image\n"
     "s=Image.open('tiles.png').convert('RGB')\n"
     "o=Image.new('RGB',(2+8*17-1+2+5,2+6*17-1+2+3),(1,2,3))\n"
     "[o.paste(s.crop((16*c,16*r,16*c+16,16*r+16)),(2+17*c,2+17*r)) for r in range(6) for c in range(8)]\n"
     "o.save('spare.png')\"",
     "spare.png: the sheet is 144 \u00d7 108 pixels; as Tiled does, the import takes its 8 \u00d7 6 "
     "whole tiles of 16 \u00d7 16 with margin 2 and spacing 1 and leaves out 5 pixels at the right "
     "and 3 at the bottom"},
};

// Adds a sheet as parameter to the fixture, whose SetUp still runs for each one.
class SpareSheetTest : public TiledToolsTest, public ::testing::WithParamInterface<SpareSheet> {};

TEST_P(SpareSheetTest, ImportsItsWholeTilesAsTiledDrawsThem) {
    const SpareSheet& sheet = GetParam();
    Shell(scene.path, sheet.make);
    // States neither a tile count nor the picture's size, so the number of tiles has to follow
    // from the sheet, margin and spacing.
    WriteText(scene / "spare.tsx",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\" name=\"spare\" "
              "tilewidth=\"16\" tileheight=\"16\" spacing=\"" + std::to_string(sheet.spacing) +
                  "\" margin=\"" + std::to_string(sheet.margin) + "\">\n"
              " <image source=\"spare.png\"/>\n</tileset>\n");
    const std::string tmx = Replaced(ReadFile(scene / "scene.tmx"), "tiles.tsx", "spare.tsx");
    // Wraps the gids into 1 to 48: gid 48 stays, 49 becomes 1 and 131 becomes 35.
    WriteText(scene / "spare.tmx",
              ChangeCells(tmx, [](uint32_t gid) { return std::to_string((gid - 1) % 48 + 1); }));
    Shell(scene.path, "tmxrasterizer spare.tmx drawn.png");

    Scratch out;
    const ToolRun imported = RunTool("import " + (scene / "spare.tmx") + " " + out.path);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(Lines(imported.err),
              std::vector<std::string>{"demo-assets: warning: " + (scene / sheet.warning)});
    const std::vector<uint8_t> tiles = ReadBytes(data / "tile.bin");
    const std::vector<uint8_t> taken = ReadBytes(out / "tile.bin");
    ASSERT_EQ(Get16(taken, 2), 48);
    // The spare sheet has 8 tiles to a row and the original 16, so tile 9, the second in row 1, is
    // the original's 1 * 16 + 1 = 17.
    for (int32_t t = 0; t < 48; ++t) EXPECT_EQ(Tile(taken, t), Tile(tiles, t / 8 * 16 + t % 8)) << t;
    ExpectSamePicture(ReadRgba(scene / "drawn.png"), DrawMap(out.path));
}

INSTANTIATE_TEST_SUITE_P(Sheets, SpareSheetTest, ::testing::ValuesIn(SpareSheets),
                         [](const ::testing::TestParamInfo<SpareSheet>& info) {
                             // GoogleTest takes letters, digits and underscores in a parameter's
                             // name, so the spaces are replaced.
                             std::string name = info.param.name;
                             for (char& c : name) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_F(TiledToolsTest, WhatTiledShowsAndTheDemoDropsIsWarnedNamingTheLayerOrTileSet) {
    // Must come before the exports below, since embedding copies the tile set, transparent colour
    // included, into the map.
    WriteText(scene / "tiles.tsx",
              Replaced(ReadFile(scene / "tiles.tsx"), "<image ", "<image trans=\"ff00ff\" "));
    std::string tmx = ReadFile(scene / "scene.tmx");
    tmx = Replaced(tmx, " <layer id=\"1\" name=\"map\"",
                   " <group id=\"2\" name=\"world\" opacity=\"0.5\">\n <layer id=\"1\" name=\"map\" "
                   "tintcolor=\"#ff8040\" offsetx=\"4\" offsety=\"-2\"");
    WriteText(scene / "dropped.tmx", Replaced(tmx, "</layer>", "</layer>\n </group>"));
    Shell(scene.path, "tiled --export-map tmx dropped.tmx resaved.tmx");
    Shell(scene.path, "tiled --export-map json dropped.tmx dropped.tmj");
    Shell(scene.path, "tiled --embed-tilesets --export-map json dropped.tmx embedded.tmj");
    const auto layerLines = [&](const std::string& map) {
        return std::vector<std::string>{
            Warning(map, "group \"world\" has opacity 0.5; the demo draws the map opaque"),
            Warning(map, "layer \"map\" is offset by (4, -2) pixels; the demo draws the map in place"),
            Warning(map, "layer \"map\" is tinted #ff8040; the demo draws the tiles' own colours")};
    };
    const std::string trans = "tile set \"tiles\" has transparent colour #ff00ff; the demo's tiles "
                              "are opaque, so those pixels keep that colour";
    // The tile set's warning names the file that holds it: tiles.tsx here, and embedded.tmj below.
    // It comes before those of the group and the layer. The six files still match, so the dropped
    // properties have no effect on the data.
    for (const char* map : {"dropped.tmx", "resaved.tmx", "dropped.tmj"}) {
        std::vector<std::string> expected = {Warning("tiles.tsx", trans)};
        for (const std::string& line : layerLines(map)) expected.push_back(line);
        EXPECT_EQ(ExpectImportGivesTheDataSet(map), expected) << map;
    }
    Scratch out;
    const ToolRun embedded = RunTool("import " + (scene / "embedded.tmj") + " " + out.path);
    ASSERT_EQ(embedded.status, 0) << embedded.err;
    std::vector<std::string> expected = {Warning("embedded.tmj", trans)};
    for (const std::string& line : layerLines("embedded.tmj")) expected.push_back(line);
    EXPECT_EQ(Lines(embedded.err), expected);
    // Compares the cells alone, because embedding adds the sheet's blank slots to tile.bin.
    EXPECT_EQ(ReadBytes(out / "map.bin"), ReadBytes(data / "map.bin"));
}

}  // namespace
