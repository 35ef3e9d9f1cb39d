// demo-assets export and import as a user runs them: the exported files hold
// the data set as Tiled and image editors read it, importing them gives the six
// files back byte for byte, edits an editor makes import as they should, and
// every refusal is one line naming the file and the place, with nothing
// written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/scene_test_support.h"
#include "tests/tools/tool_test_support.h"

namespace {

using scene_test::ReadRgba;
using scene_test::Replaced;
using scene_test::RgbaImage;
using scene_test::SceneFiles;
using scene_test::WriteRgba;
using scene_test::WriteText;
using tool_test::Get16;
using tool_test::Lines;
using tool_test::ReadBytes;
using tool_test::RunTool;
using tool_test::ToolRun;

// These are the top three bits of a cell's 32-bit tile id, where Tiled keeps the flips. An id and
// its flips are OR-ed together, so id 6 mirrored left to right is 0x80000006, written in CSV as
// 2147483654.
constexpr uint32_t FlipH = 0x80000000u;
constexpr uint32_t FlipV = 0x40000000u;
constexpr uint32_t FlipD = 0x20000000u;

// Gives each test a data set of its own in data and its export in scene; imports go to out. The
// three byte vectors are copies taken before the test body runs, so a test may overwrite files in
// data or scene and still compare with the original contents.
class SceneExchangeTest : public ::testing::Test {
protected:
    // The order matters: export reads what make wrote, and the vectors are read from the same
    // directory. A failed ASSERT here keeps the test body from running on half a set.
    void SetUp() override {
        const ToolRun made = RunTool("make " + data.path);
        ASSERT_EQ(made.status, 0) << made.err;
        const ToolRun exported = RunTool("export " + data.path + " " + scene.path);
        ASSERT_EQ(exported.status, 0) << exported.err;
        // A good export must also be silent, so an unexpected warning fails here rather than in a
        // test that looks at the output of import.
        ASSERT_TRUE(exported.err.empty()) << exported.err;
        palette = ReadBytes(data / "palette.bin");
        tiles = ReadBytes(data / "tile.bin");
        map = ReadBytes(data / "map.bin");
        // 256 entries of three bytes. Colour indexes the vector without a bounds check, and its
        // highest access is 3 * 255 + 2 = 767.
        ASSERT_EQ(palette.size(), 768u);
    }

    // The options are appended as they stand, so they must begin with a space. The exit status is
    // left to the caller, since some tests need the warnings as well.
    ToolRun Import(const std::string& options = "") {
        return RunTool("import " + (scene / "scene.tmx") + " " + out.path + options);
    }

    // Compares with the files now in data, not with the vectors read in SetUp. EXPECT lets the
    // loop go on, so one run names each file that differs.
    void ExpectSameSixFiles(const std::string& directory) {
        for (const char* name : SceneFiles) {
            EXPECT_EQ(ReadBytes(data / name), ReadBytes(directory + "/" + name)) << name;
        }
    }

    // The colour of palette entry i, as the pictures must show it.
    std::vector<uint8_t> Colour(uint8_t i) const {
        // The index is promoted to int before the multiplication, so high entries do not wrap:
        // entry 254 is read from bytes 762 to 764.
        return {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    }

    // Pixel (x, y) of tile t in tile.bin, whose tiles are 16 x 16 in our set.
    uint8_t TilePixel(int32_t t, int32_t x, int32_t y) const {
        // Four header bytes come first, then the tiles one after another, each stored row by row.
        // With 16 x 16 tiles, pixel (3, 2) of tile 5 is at 4 + 5 * 256 + 2 * 16 + 3 = 1319. Going
        // past the end throws instead of reading stray memory.
        return tiles.at(4 + static_cast<size_t>(t) * TileBytes() + y * TileWidth() + x);
    }
    // The header stores each side as a power of two: a first byte of 4 means 1 << 4 = 16 pixels.
    // This is why import refuses other tile sides.
    int32_t TileWidth() const { return 1 << tiles[0]; }
    int32_t TileHeight() const { return 1 << tiles[1]; }
    size_t TileBytes() const { return static_cast<size_t>(TileWidth()) * TileHeight(); }
    int32_t TileCount() const { return Get16(tiles, 2); }

    // The exported map with its first CSV value replaced by `value`.
    void SetFirstCells(const std::vector<std::string>& values) {
        // Overwrites as many cells as there are values, from (0, 0) to the right, and leaves the
        // rest of the map as exported. The list must be shorter than a map row, because the line
        // break after a row would be taken as part of the next value.
        std::string tmx = ReadFile(scene / "scene.tmx");
        size_t at = tmx.find("<data encoding=\"csv\">\n") + std::string("<data encoding=\"csv\">\n").size();
        for (const std::string& value : values) {
            // Each old value runs from at to the next comma and may differ in length from the new
            // one. Moving on by the new length plus one lands just after that comma, at the start
            // of the next cell.
            const size_t comma = tmx.find(',', at);
            tmx.replace(at, comma - at, value);
            at += value.size() + 1;
        }
        WriteText(scene / "scene.tmx", tmx);
    }

    Scratch data;
    Scratch scene;
    Scratch out;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> tiles;
    // Raw bytes of map.bin: width at offset 0, height at offset 2, then two bytes per cell, row by
    // row, holding tile numbers that start at 0.
    std::vector<uint8_t> map;
};

TEST_F(SceneExchangeTest, ImportOfTheExportIsTheDataSetByteForByteAndPassesCheck) {
    const ToolRun imported = Import();
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_TRUE(imported.err.empty()) << imported.err;
    ExpectSameSixFiles(out.path);
    // Equal bytes show that the round trip loses nothing; check then judges the imported directory
    // by itself. Its findings are on standard output, hence out and not err in the message.
    const ToolRun checked = RunTool("check " + out.path);
    EXPECT_EQ(checked.status, 0) << checked.out;
}

TEST_F(SceneExchangeTest, ExportOfDataTheProgramsRefuseSaysWhyInTheirWordsAndWritesNothing) {
    // A map cut short, then a cell naming a tile the set lacks.
    const size_t announced = 4 + 2 * static_cast<size_t>(Get16(map, 0)) * Get16(map, 2);
    // 1000 bytes keep the whole header, so the loader can still work out the size it expects: for
    // 192 x 144 cells that is 4 + 2 * 27648 = 55300 bytes.
    tool_test::WriteBytes(data / "map.bin", std::vector<uint8_t>(map.begin(), map.begin() + 1000));
    Scratch none;
    // A path below the scratch directory that does not exist yet, so that its absence afterwards
    // proves export made not even the directory.
    const std::string target = none / "scene";
    ToolRun exported = RunTool("export " + data.path + " " + target);
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.err, "demo-assets: cannot load \"map.bin\": file ends after 1000 of " +
                                std::to_string(announced) + " bytes\n");
    EXPECT_FALSE(std::filesystem::exists(target));

    // Starts from the copy read in SetUp, because map.bin in data is now the shortened one.
    std::vector<uint8_t> badCell = map;
    // Tiles are numbered from 0, so the count itself is the lowest number out of range. Cells are
    // stored low byte first: 131 becomes 0x83, 0x00.
    badCell[4] = static_cast<uint8_t>(TileCount());
    badCell[5] = static_cast<uint8_t>(TileCount() >> 8);
    tool_test::WriteBytes(data / "map.bin", badCell);
    exported = RunTool("export " + data.path + " " + target);
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.err, "demo-assets: cannot load \"map.bin\": map cell (0, 0) names tile " +
                                std::to_string(TileCount()) + "; tile.bin has " +
                                std::to_string(TileCount()) + " tiles\n");
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(SceneExchangeTest, ExportedPicturesShowTheDataThroughThePalette) {
    // The tile sheet: tile t at column t % 16, row t / 16, every pixel opaque.
    const RgbaImage sheet = ReadRgba(scene / "tiles.png");
    const int32_t count = TileCount();
    EXPECT_EQ(sheet.width, 16 * TileWidth());
    // Rounds up to whole rows: 131 tiles need (131 + 15) / 16 = 9 rows, which makes the sheet 144
    // pixels high and leaves 13 slots unused.
    EXPECT_EQ(sheet.height, (count + 15) / 16 * TileHeight());
    for (int32_t t = 0; t < count; ++t) {
        for (int32_t y = 0; y < TileHeight(); ++y) {
            for (int32_t x = 0; x < TileWidth(); ++x) {
                // Tile 20, for instance, sits in column 4 of row 1, so its pixel (0, 0) is the
                // sheet's (64, 16).
                const uint8_t* p = sheet.At(t % 16 * TileWidth() + x, t / 16 * TileHeight() + y);
                // ASSERT stops at the first wrong pixel; EXPECT would print a message for each of
                // tens of thousands.
                ASSERT_EQ(std::vector<uint8_t>(p, p + 3), Colour(TilePixel(t, x, y)))
                    << "tile " << t << " (" << x << ", " << y << ")";
                ASSERT_EQ(p[3], 255);
            }
        }
    }
    // Indexed 8-bit with the whole palette: IHDR's depth and type, PLTE's length.
    const std::vector<uint8_t> png = ReadBytes(scene / "tiles.png");
    // ReadRgba shows colours but not how they are stored, so the bytes are looked at directly. The
    // 8-byte signature, IHDR's length and type and the two 4-byte sizes fill 24 bytes; depth and
    // colour type follow, and type 3 is indexed.
    EXPECT_EQ(png.at(24), 8);
    EXPECT_EQ(png.at(25), 3);
    const std::string bytes(png.begin(), png.end());
    const size_t plte = bytes.find("PLTE");
    ASSERT_NE(plte, std::string::npos);
    // A PNG chunk has its length in the four bytes before its name, high byte first. Get32 reads
    // low byte first, so they are handed over in reverse: 00 00 03 00 becomes 00 03 00 00, which
    // is 768.
    EXPECT_EQ(tool_test::Get32({png[plte - 1], png[plte - 2], png[plte - 3], png[plte - 4]}, 0), 768);

    // Sprites: the key colour transparent, every other pixel its palette colour.
    struct Sprite {
        const char* png;
        const char* bmp;
        // The palette index that counts as transparent, a different one in each sprite; the other
        // sprite's key would have to show as an opaque colour here.
        uint8_t key;
    };
    for (const Sprite& sprite : {Sprite{"veltor.png", "veltor.bmp", 253},
                                 Sprite{"korea.png", "korea.bmp", 254}}) {
        // The BMP gives palette indexes, so the key is recognised by index, even if another entry
        // should have the same colour.
        const tool_test::Picture bmp = tool_test::ParseBmp8(ReadBytes(data / sprite.bmp));
        const RgbaImage image = ReadRgba(scene / sprite.png);
        ASSERT_EQ(image.width, bmp.width);
        ASSERT_EQ(image.height, bmp.height);
        int transparent = 0;
        for (int32_t y = 0; y < bmp.height; ++y) {
            for (int32_t x = 0; x < bmp.width; ++x) {
                const uint8_t* p = image.At(x, y);
                const uint8_t index = bmp.At(x, y);
                // Alpha has to be exactly 0 or 255. The colour under a transparent pixel is not
                // looked at, as it has no meaning.
                ASSERT_EQ(p[3], index == sprite.key ? 0 : 255) << sprite.png << " " << x << "," << y;
                if (index == sprite.key) {
                    ++transparent;
                } else {
                    ASSERT_EQ(std::vector<uint8_t>(p, p + 3), Colour(index));
                }
            }
        }
        // Without at least one key pixel in the sprite, the loop above would say nothing about
        // transparency.
        EXPECT_GT(transparent, 0) << sprite.png;
    }

    // The animation: ten 51 x 62 frames side by side, colour 0 transparent.
    const std::vector<uint8_t> rimbo = ReadBytes(data / "rimbo.bin");
    const RgbaImage strip = ReadRgba(scene / "rimbo.png");
    ASSERT_EQ(strip.width, 510);
    ASSERT_EQ(strip.height, 62);
    for (int32_t f = 0; f < 10; ++f) {
        for (int32_t y = 0; y < 62; ++y) {
            for (int32_t x = 0; x < 51; ++x) {
                // rimbo.bin has no header and holds its frames one after another, 51 * 62 = 3162
                // bytes each, while the strip has them side by side. Pixel (2, 1) of frame 3 is
                // byte 9486 + 51 + 2 = 9539 and strip pixel (155, 1).
                const uint8_t index = rimbo.at(static_cast<size_t>(f) * 3162 + y * 51 + x);
                const uint8_t* p = strip.At(f * 51 + x, y);
                ASSERT_EQ(p[3], index == 0 ? 0 : 255);
                if (index != 0) {
                    ASSERT_EQ(std::vector<uint8_t>(p, p + 3), Colour(index));
                }
            }
        }
    }

    // The map: one CSV layer "map" whose values are the cells plus firstgid 1.
    const std::string tmx = ReadFile(scene / "scene.tmx");
    EXPECT_NE(tmx.find("orientation=\"orthogonal\""), std::string::npos);
    EXPECT_NE(tmx.find("<tileset firstgid=\"1\" source=\"tiles.tsx\"/>"), std::string::npos);
    EXPECT_NE(tmx.find("name=\"map\""), std::string::npos);
    // 21 is the length of the opening tag, so start is the first character after it.
    const size_t start = tmx.find("<data encoding=\"csv\">") + 21;
    std::string csv = tmx.substr(start, tmx.find("</data>") - start);
    // With spaces for commas, the stream skips separators and line breaks alike and reads one
    // number after another.
    std::replace(csv.begin(), csv.end(), ',', ' ');
    std::istringstream values(csv);
    const int32_t cells = Get16(map, 0) * Get16(map, 2);
    int32_t i = 0;
    // 64 bits also hold an id with flip bits set, which would overflow a signed 32-bit integer.
    // The loop ends at the end of the text or at anything that is not a number.
    for (int64_t gid; values >> gid; ++i) {
        ASSERT_LT(i, cells);
        // Tiled keeps id 0 for an empty cell, so tile 0 is written as 1. The ASSERT before this
        // line keeps a surplus value from being looked up past the end of the map.
        ASSERT_EQ(gid, Get16(map, 4 + 2 * static_cast<size_t>(i)) + 1) << "cell " << i;
    }
    // Catches a layer with too few values, and one where reading stopped early.
    EXPECT_EQ(i, cells);
    EXPECT_NE(ReadFile(scene / "tiles.tsx").find("tilecount=\"" + std::to_string(count) + "\""),
              std::string::npos);

    // The palette: 256 entries named by index, the three keys saying so.
    const std::vector<std::string> lines = Lines(ReadFile(scene / "palette.gpl"));
    ASSERT_GE(lines.size(), 256u);
    EXPECT_EQ(lines[0], "GIMP Palette");
    // Taken from the end, so the number of header lines before the colours does not matter.
    const std::vector<std::string> entries(lines.end() - 256, lines.end());
    for (int e = 0; e < 256; ++e) {
        std::istringstream entry(entries[e]);
        int red, green, blue, index;
        // The fourth field is the first word of the entry's name, which must therefore begin with
        // the index as a number.
        ASSERT_TRUE(entry >> red >> green >> blue >> index) << entries[e];
        EXPECT_EQ(std::vector<uint8_t>({uint8_t(red), uint8_t(green), uint8_t(blue)}), Colour(e));
        EXPECT_EQ(index, e);
        const bool key = entries[e].find("key") != std::string::npos;
        // Checked both ways: entries 0, 253 and 254 must have the word, and no other entry may.
        EXPECT_EQ(key, e == 0 || e == 253 || e == 254) << entries[e];
    }
}

TEST_F(SceneExchangeTest, PicturesInOtherFormsImportToTheSameFiles) {
    // An RGBA sheet whose slots after the last tile are transparent, and RGBA
    // sprites, as editors that drop the palette save them; the animation as an
    // RGBA strip; korea as the BMP of the data set.
    RgbaImage sheet = ReadRgba(scene / "tiles.png");
    const int32_t count = TileCount();
    // For 131 tiles these are slots 131 to 143. Transparency there must be accepted, although a
    // transparent pixel inside a real tile is refused.
    for (int32_t slot = count; slot < (count + 15) / 16 * 16; ++slot) {
        for (int32_t y = 0; y < TileHeight(); ++y)
            for (int32_t x = 0; x < TileWidth(); ++x)
                sheet.At(slot % 16 * TileWidth() + x, slot / 16 * TileHeight() + y)[3] = 0;
    }
    WriteRgba(scene / "tiles.png", sheet);
    // Reading and writing back unchanged is the edit itself: the indexed picture becomes RGBA, so
    // import has to find the indexes again from the colours and the alpha.
    WriteRgba(scene / "veltor.png", ReadRgba(scene / "veltor.png"));
    WriteRgba(scene / "rimbo.png", ReadRgba(scene / "rimbo.png"));
    // The option names the picture to use for korea, here the BMP in place of the korea.png beside
    // the map.
    ToolRun imported = Import(" --korea " + (data / "korea.bmp"));
    ASSERT_EQ(imported.status, 0) << imported.err;
    ExpectSameSixFiles(out.path);

    // Without palette.gpl the palette is the sheet's own.
    Scratch again;
    // A fresh export is needed because the sheet in scene was rewritten above as RGBA and no
    // longer has a palette.
    const ToolRun exported = RunTool("export " + data.path + " " + again.path);
    ASSERT_EQ(exported.status, 0);
    // The result is asserted because with palette.gpl still in place the import would succeed
    // without using the sheet's palette.
    ASSERT_EQ(std::remove((again / "palette.gpl").c_str()), 0);
    imported = RunTool("import " + (again / "scene.tmx") + " " + out.path);
    ASSERT_EQ(imported.status, 0) << imported.err;
    ExpectSameSixFiles(out.path);
}

TEST_F(SceneExchangeTest, LayersAfterTheFirstTileLayerAreIgnoredWithAWarningNamingThem) {
    std::string tmx = ReadFile(scene / "scene.tmx");
    // Inserted before the closing tag, so both layers come after the map's. The decor layer is 1 x
    // 1, which would be refused for the map layer but must not matter in one that is ignored.
    tmx = Replaced(tmx, "</map>",
                   " <objectgroup id=\"2\" name=\"spawns\"/>\n"
                   " <layer id=\"3\" name=\"decor\" width=\"1\" height=\"1\">\n"
                   "  <data encoding=\"csv\">1</data>\n </layer>\n</map>");
    WriteText(scene / "scene.tmx", tmx);
    const ToolRun imported = Import();
    ASSERT_EQ(imported.status, 0) << imported.err;
    const std::string prefix = "demo-assets: warning: " + (scene / "scene.tmx") + ": layer ";
    const std::string suffix = " ignored; the map is the first visible tile layer, \"map\"";
    // The whole output is compared, so there must be one warning per ignored layer, in the order
    // of the document, and nothing else.
    EXPECT_EQ(Lines(imported.err),
              (std::vector<std::string>{prefix + "\"spawns\" (object layer)" + suffix,
                                        prefix + "\"decor\" (tile layer)" + suffix}));
    ExpectSameSixFiles(out.path);
}

TEST_F(SceneExchangeTest, WithNoTileLayerVisibleTheFirstIsTheMapAndTheWarningSaysSo) {
    // Tiled marks a hidden layer with visible="0"; the attribute is added to the only tile layer.
    const std::string hidden =
        Replaced(ReadFile(scene / "scene.tmx"), "name=\"map\"", "name=\"map\" visible=\"0\"");
    const std::string taken = "no tile layer is visible, so the map is the first, \"map\"";
    const std::string prefix = "demo-assets: warning: " + (scene / "scene.tmx") + ": ";
    struct Case {
        std::string tmx;
        std::vector<std::string> warnings;
    };
    // With nothing ignored the warning is the bare statement; with an object layer as well, both
    // facts share one line instead of making two.
    const Case cases[] = {
        {hidden, {prefix + taken}},
        {Replaced(hidden, "</map>", " <objectgroup id=\"2\" name=\"spawns\"/>\n</map>"),
         {prefix + "layer \"spawns\" (object layer) ignored; " + taken}},
    };
    for (const Case& c : cases) {
        // Each case writes the complete map text, so nothing carries over from the case before.
        WriteText(scene / "scene.tmx", c.tmx);
        const ToolRun imported = Import();
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(Lines(imported.err), c.warnings);
        ExpectSameSixFiles(out.path);
    }
}

// The tile a flipped cell shows, computed here from the stored one.
std::vector<uint8_t> Flipped(const std::vector<uint8_t>& tile, int32_t side, uint32_t flips) {
    std::vector<uint8_t> shown(tile.size());
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            // (sx, sy) is the stored pixel that appears at (x, y). The picture is built from the
            // destination side, so each shown pixel is set exactly once.
            int32_t sx = x, sy = y;
            switch (flips) {
                case FlipH: sx = side - 1 - x; break;
                case FlipV: sy = side - 1 - y; break;
                case FlipD: sx = y; sy = x; break;                      // mirrored on the diagonal
                // The diagonal swap applies first and the mirror second; the other order would
                // turn the tile the opposite way. With side 16, shown (15, 0) takes stored (0, 0):
                // the top left corner moves to the top right.
                case FlipH | FlipD: sx = y; sy = side - 1 - x; break;  // turned a quarter clockwise
                // With side 16, shown (0, 15) takes stored (0, 0), so the top left corner moves to
                // the bottom left.
                case FlipV | FlipD: sx = side - 1 - y; sy = x; break;  // a quarter anticlockwise
                case FlipH | FlipV: sx = side - 1 - x; sy = side - 1 - y; break;  // half a turn
            }
            shown[y * side + x] = tile[sy * side + sx];
        }
    }
    return shown;
}

TEST_F(SceneExchangeTest, FlippedCellsGetTheirTileBakedIntoTheSetOncePerFlip) {
    // Four of the flips below swap x and y, which is possible only for square tiles; Flipped also
    // takes a single side.
    ASSERT_EQ(TileWidth(), TileHeight());
    const int32_t side = TileWidth();
    const int32_t source = 5;
    const std::vector<uint32_t> flips = {FlipH, FlipV, FlipD, FlipH | FlipD, FlipV | FlipD,
                                         FlipH | FlipV, FlipH};  // the last repeats the first
    std::vector<std::string> values;
    // Tile 5 has id 6 in the map, because ids start at 1. The values are written in decimal, so
    // FlipV gives 1073741830.
    for (const uint32_t flip : flips) values.push_back(std::to_string((source + 1) | flip));
    SetFirstCells(values);
    const ToolRun imported = Import();
    ASSERT_EQ(imported.status, 0) << imported.err;

    const std::vector<uint8_t> newTiles = ReadBytes(out / "tile.bin");
    const std::vector<uint8_t> newMap = ReadBytes(out / "map.bin");
    const int32_t count = TileCount();
    // Seven cells but six new tiles: the repeated flip must reuse the tile already made for it.
    ASSERT_EQ(Get16(newTiles, 2), count + 6);
    const std::vector<uint8_t> stored(tiles.begin() + 4 + source * TileBytes(),
                                      tiles.begin() + 4 + (source + 1) * TileBytes());
    for (size_t i = 0; i < flips.size(); ++i) {
        // New tiles follow the old ones in order of first use. With 131 tiles, cells 0 to 5 name
        // 131 to 136, and cell 6, which repeats cell 0, names 131 again.
        const int32_t expectedTile = count + static_cast<int32_t>(i < 6 ? i : 0);
        EXPECT_EQ(Get16(newMap, 4 + 2 * i), expectedTile) << "cell " << i;
        const auto begin = newTiles.begin() + 4 + static_cast<ptrdiff_t>(expectedTile * TileBytes());
        EXPECT_EQ(std::vector<uint8_t>(begin, begin + static_cast<ptrdiff_t>(TileBytes())),
                  Flipped(stored, side, flips[i]))
            << "flips " << std::hex << flips[i];
    }
    // The sheet's own tiles and every other cell are as they were.
    EXPECT_TRUE(std::equal(tiles.begin() + 4, tiles.end(), newTiles.begin() + 4));
    // Starts after the 4-byte header and the seven replaced cells, at byte 18.
    EXPECT_TRUE(std::equal(map.begin() + 4 + 2 * flips.size(), map.end(),
                           newMap.begin() + 4 + 2 * flips.size()));
}

std::string WithDirectory(std::string text, const std::string& directory) {
    // Replaces each occurrence, as some messages name two files. The search starts again from the
    // beginning every time, so the directory must not itself contain the placeholder.
    for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, directory);
    return text;
}

// Keeps the top left corner; width and height must lie within the image. The result is built
// separately, so a caller may assign it back to the image it was cut from.
RgbaImage Cropped(const RgbaImage& image, int32_t width, int32_t height) {
    RgbaImage cropped;
    cropped.width = width;
    cropped.height = height;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            cropped.rgba.insert(cropped.rgba.end(), image.At(x, y), image.At(x, y) + 4);
    return cropped;
}

// Declared ahead because the types depend on each other: a case holds a function taking the
// fixture, and the fixture is parameterised by the case.
class BadSceneTest;
using Spoiler = std::function<void(BadSceneTest&)>;

// One way to spoil a good scene and the refusal it must cause.
struct BadCase {
    // Also becomes the test's name, so two cases must still differ once spaces and punctuation
    // have turned into underscores.
    const char* name;
    Spoiler spoil;
    const char* reason;  // after "demo-assets: "; {dir} stands for the scene's directory
};

// Inherits SetUp, so each case spoils its own fresh export. The functions in the table are not
// members and cannot reach the protected parts of the base; the public methods here open just what
// they need.
class BadSceneTest : public SceneExchangeTest, public ::testing::WithParamInterface<BadCase> {
public:
    const Scratch& Scene() const { return scene; }
    void Cells(const std::vector<std::string>& values) { SetFirstCells(values); }
    void EditText(const char* file, const std::string& from, const std::string& to) {
        WriteText(scene / file, Replaced(ReadFile(scene / file), from, to));
    }
    // The edit may change pixels or replace the whole image. The picture is saved without a
    // palette in either case, and with alpha false it is saved as plain RGB.
    void EditPicture(const char* file, const std::function<void(RgbaImage&)>& edit,
                     bool alpha = true) {
        RgbaImage image = ReadRgba(scene / file);
        edit(image);
        WriteRgba(scene / file, image, alpha);
    }
};


// Each entry should break a single rule, with everything else kept consistent, because the
// complete message is compared and another refusal met first would fail the case.
const BadCase BadCases[] = {
    {"colour outside the palette",
     [](BadSceneTest& t) {
         t.EditPicture("tiles.png", [](RgbaImage& image) {
             uint8_t* p = image.At(33, 4);
             p[0] = 12, p[1] = 200, p[2] = 7;
         }, false);
     },
     "{dir}/tiles.png: colour (12, 200, 7) at (33, 4) is not in the palette (palette.gpl beside "
     "the map)"},
    {"partly transparent sprite pixel",
     [](BadSceneTest& t) {
         t.EditPicture("veltor.png", [](RgbaImage& image) { image.At(2, 1)[3] = 128; });
     },
     "{dir}/veltor.png: pixel (2, 1) is partly transparent (alpha 128); a pixel is a colour of "
     "the palette or wholly transparent"},
    {"transparent tile pixel",
     [](BadSceneTest& t) {
         // Pixel (3, 20) is in the second row of the sheet, in tile 16, and so in a real tile
         // rather than an unused slot.
         t.EditPicture("tiles.png", [](RgbaImage& image) { image.At(3, 20)[3] = 0; });
     },
     "{dir}/tiles.png: pixel (3, 20) is transparent; tiles have no transparent pixels"},
    {"tile side not a power of two",
     [](BadSceneTest& t) {
         // Both files are changed alike, so that the refusal is about the number 24 and not about
         // a map and a tile set that disagree.
         t.EditText("tiles.tsx", "tilewidth=\"16\"", "tilewidth=\"24\"");
         t.EditText("scene.tmx", "tilewidth=\"16\"", "tilewidth=\"24\"");
     },
     "{dir}/tiles.tsx: tiles are 24 \u00d7 16 pixels; the demo's tile sides are powers of two "
     "(1, 2, 4, 8, 16, ...)"},
    {"sheet smaller than one tile",
     [](BadSceneTest& t) {
         // The margin counts on both sides: across, 256 - 240 = 16 pixels would just fit a tile,
         // but down, 144 is less than 240.
         t.EditText("tiles.tsx", "tilecount=\"131\"", "tilecount=\"131\" margin=\"120\"");
     },
     "{dir}/tiles.png: the sheet is 256 \u00d7 144 pixels, too small for one 16 \u00d7 16 tile "
     "with margin 120 and spacing 0"},
    {"more tiles than tile.bin holds",
     [](BadSceneTest& t) {
         // Tiles of one pixel reach 40000 with a small picture. The sheet is made 200 x 200 below
         // so that it really holds that many, and only the limit of tile.bin is broken.
         t.EditText("tiles.tsx", "tilewidth=\"16\" tileheight=\"16\" tilecount=\"131\"",
                    "tilewidth=\"1\" tileheight=\"1\" tilecount=\"40000\"");
         t.EditText("scene.tmx", "tilewidth=\"16\" tileheight=\"16\"",
                    "tilewidth=\"1\" tileheight=\"1\"");
         // Cropping sets the row length to 200 pixels; the added bytes then extend the picture
         // from 144 to 200 rows of opaque white.
         t.EditPicture("tiles.png", [](RgbaImage& image) { image = Cropped(image, 200, 144); image.rgba.resize(200 * 200 * 4, 255); image.height = 200; });
     },
     "{dir}/tiles.tsx: the tile set has 40000 tiles; tile.bin holds at most 32767"},
    {"rotated cell of tiles that are not square",
     [](BadSceneTest& t) {
         // At half the height the sheet has 18 rows of 16, or 288 slots, so 262 tiles fit and the
         // tile set itself is acceptable.
         t.EditText("tiles.tsx", "tileheight=\"16\" tilecount=\"131\"", "tileheight=\"8\" tilecount=\"262\"");
         t.EditText("scene.tmx", "tileheight=\"16\"", "tileheight=\"8\"");
         t.Cells({std::to_string(1 | FlipD)});
     },
     "{dir}/scene.tmx: map cell (0, 0) is rotated; only square tiles can be, and these are "
     "16 \u00d7 8"},
    {"hexagonal rotation bit",
     [](BadSceneTest& t) { t.Cells({"1", "1", std::to_string(1 | 0x10000000u)}); },
     "{dir}/scene.tmx: map cell (2, 0) has the hexagonal rotation bit; the map is orthogonal"},
    {"tile count beyond the sheet",
     [](BadSceneTest& t) {
         // The sheet has 9 rows of 16 slots, 144 in all, so 150 goes beyond even the unused ones.
         t.EditText("tiles.tsx", "tilecount=\"131\"", "tilecount=\"150\"");
     },
     "{dir}/tiles.tsx: the tile set has 150 tiles, but {dir}/tiles.png holds 144"},
    {"infinite map",
     [](BadSceneTest& t) { t.EditText("scene.tmx", "infinite=\"0\"", "infinite=\"1\""); },
     "{dir}/scene.tmx: the map is infinite; the demo needs a fixed size (untick Infinite in "
     "Tiled's Map Properties)"},
    {"isometric map",
     [](BadSceneTest& t) {
         t.EditText("scene.tmx", "orthogonal", "isometric");
     },
     "{dir}/scene.tmx: the map is isometric; only orthogonal maps are read"},
    {"map wider than map.bin holds",
     [](BadSceneTest& t) { t.EditText("scene.tmx", "width=\"192\"", "width=\"40000\""); },
     "{dir}/scene.tmx: <map> width is \"40000\"; it must be 1 to 32767"},
    {"map smaller than the screen needs",
     [](BadSceneTest& t) {
         std::string csv;
         // Every row but the last ends in a comma, which gives exactly 100 values for the 10 x 10
         // map. A wrong number of values would be a different mistake.
         for (int r = 0; r < 10; ++r) csv += std::string(r == 9 ? "1,1,1,1,1,1,1,1,1,1" : "1,1,1,1,1,1,1,1,1,1,") + "\n";
         WriteText(t.Scene() / "scene.tmx",
                   "<map orientation=\"orthogonal\" width=\"10\" height=\"10\" tilewidth=\"16\" "
                   "tileheight=\"16\"><tileset firstgid=\"1\" source=\"tiles.tsx\"/>"
                   "<layer name=\"map\"><data encoding=\"csv\">" + csv + "</data></layer></map>");
     },
     "{dir}/scene.tmx: the map is 10 \u00d7 10 tiles, too small for demo-gdi (needs 32 \u00d7 "
     "19); too small for demo-ddraw (needs 42 \u00d7 32)"},
    {"layer of another size than the map",
     [](BadSceneTest& t) {
         t.EditText("scene.tmx", "name=\"map\" width=\"192\"", "name=\"map\" width=\"191\"");
     },
     "{dir}/scene.tmx: layer \"map\" is 191 \u00d7 144 tiles; the map is 192 \u00d7 144"},
    {"empty cell",
     [](BadSceneTest& t) { t.Cells({"1", "0"}); },
     "{dir}/scene.tmx: map cell (1, 0) is empty; every cell of the demo's map needs a tile"},
    {"cell beyond the tile set",
     [](BadSceneTest& t) { t.Cells({"132"}); },
     "{dir}/scene.tmx: map cell (0, 0) names tile id 132; {dir}/tiles.tsx has ids 1 to 131"},
    {"CSV value that is no tile id",
     [](BadSceneTest& t) { t.Cells({"1", "1", "x3"}); },
     "{dir}/scene.tmx: layer \"map\": CSV value 3 is \"x3\", not a tile id"},
    {"compression not read",
     [](BadSceneTest& t) {
         // Only the attributes change and the data stays CSV text, so the compression has to be
         // judged before any decoding is tried.
         t.EditText("scene.tmx", "encoding=\"csv\"", "encoding=\"base64\" compression=\"zstd\"");
     },
     "{dir}/scene.tmx: layer \"map\": compression \"zstd\" is not read here; save the layer "
     "with zlib, gzip or none"},
    {"tile sets of two sizes",
     [](BadSceneTest& t) {
         WriteText(t.Scene() / "big.tsx",
                   "<tileset name=\"big\" tilewidth=\"32\" tileheight=\"32\">"
                   "<image source=\"tiles.png\"/></tileset>");
         // Placed before the layer, where Tiled lists tile sets. The first id of 200 is clear of
         // ids 1 to 131 of the first set.
         t.EditText("scene.tmx", " <layer", " <tileset firstgid=\"200\" source=\"big.tsx\"/>\n <layer");
     },
     "{dir}/big.tsx: tiles are 32 \u00d7 32 pixels, those of {dir}/tiles.tsx 16 \u00d7 16; "
     "tile.bin holds tiles of one size"},
    {"tile sets beyond what tile.bin holds",
     [](BadSceneTest& t) {
         std::string tiles;
         // 32700 tiles and the 131 of the first set make 32831, though each set alone is within
         // the limit. The named picture does not exist, so the total must be refused before
         // pictures are opened.
         for (int i = 0; i < 32700; ++i) tiles += "<tile id=\"" + std::to_string(i) + "\"><image source=\"unread.png\"/></tile>";
         WriteText(t.Scene() / "items.tsx", "<tileset name=\"items\" tilewidth=\"16\" tileheight=\"16\">" + tiles + "</tileset>");
         t.EditText("scene.tmx", " <layer", " <tileset firstgid=\"200\" source=\"items.tsx\"/>\n <layer");
     },
     "{dir}/scene.tmx: the map's 2 tile sets have 32831 tiles together; tile.bin holds at most 32767"},
    {"cell in a collection's gap",
     [](BadSceneTest& t) {
         // With first id 1, the collection holds ids 1 and 3, and id 2 falls in the gap between
         // them.
         WriteText(t.Scene() / "items.tsx",
                   "<tileset name=\"items\" tilewidth=\"16\" tileheight=\"16\"><tile id=\"0\"><image "
                   "source=\"item.png\"/></tile><tile id=\"2\"><image source=\"item.png\"/></tile></tileset>");
         t.EditPicture("tiles.png", [](RgbaImage& image) { image = Cropped(image, 16, 16); }, false);
         // Must follow the edit, which writes the 16 x 16 picture under the name tiles.png.
         std::rename((t.Scene() / "tiles.png").c_str(), (t.Scene() / "item.png").c_str());
         t.EditText("scene.tmx", "source=\"tiles.tsx\"", "source=\"items.tsx\"");
         // Cells (0, 0) and (1, 0) name tiles that exist, which shows that a gap does not shift
         // the ids after it; the third cell is the first bad one.
         t.Cells({"1", "3", "2"});
     },
     "{dir}/scene.tmx: map cell (2, 0) names tile id 2, which {dir}/items.tsx does not hold"},
    {"collection picture not of the tile size",
     [](BadSceneTest& t) {
         // Borrows a sprite that exists and can be read, so that its size is the only thing wrong
         // with it.
         WriteText(t.Scene() / "items.tsx",
                   "<tileset name=\"items\" tilewidth=\"16\" tileheight=\"16\"><tile id=\"0\"><image "
                   "source=\"veltor.png\"/></tile></tileset>");
         t.EditText("scene.tmx", " <layer", " <tileset firstgid=\"200\" source=\"items.tsx\"/>\n <layer");
     },
     "{dir}/veltor.png: the picture is 160 \u00d7 96 pixels; the tiles of {dir}/items.tsx are "
     "16 \u00d7 16"},
    {"XML cut short",
     [](BadSceneTest& t) { t.EditText("scene.tmx", "</data>", ""); },
     "{dir}/scene.tmx: not XML that can be read (line 151: Start-end tags mismatch)"},
    {"missing sprite",
     [](BadSceneTest& t) { std::remove((t.Scene() / "korea.png").c_str()); },
     "{dir}/korea.png: no such file"},
    {"animation strip of the wrong size",
     [](BadSceneTest& t) {
         t.EditPicture("rimbo.png", [](RgbaImage& image) { image = Cropped(image, 500, 62); });
     },
     "{dir}/rimbo.png: the picture is 500 \u00d7 62 pixels; the animation is 10 frames of "
     "51 \u00d7 62 side by side (510 \u00d7 62)"},
    {"picture that is neither PNG nor BMP",
     [](BadSceneTest& t) { WriteText(t.Scene() / "veltor.png", "GIF89a"); },
     "{dir}/veltor.png: neither a PNG nor a BMP"},
    {"RGB sheet without a palette",
     [](BadSceneTest& t) {
         // Both steps are needed: palette.gpl would supply the colours, and so would the palette
         // in the exported sheet. The empty edit just saves the sheet as RGB, which drops that
         // palette.
         std::remove((t.Scene() / "palette.gpl").c_str());
         t.EditPicture("tiles.png", [](RgbaImage&) {}, false);
     },
     "{dir}/tiles.png: an RGB picture has no palette of its own, and no palette.gpl is given"},
    {"palette line that is no colour",
     [](BadSceneTest& t) { t.EditText("palette.gpl", " 18  18  22", " 18 300  22"); },
     "{dir}/palette.gpl: line 6 is not an entry of red, green and blue from 0 to 255"},
};

TEST_P(BadSceneTest, IsRefusedWithOneLineAndNothingWritten) {
    GetParam().spoil(*this);
    // An earlier data set in OUT_DIR must survive the refusal untouched.
    ASSERT_EQ(RunTool("make " + out.path).status, 0);
    std::vector<std::vector<uint8_t>> before;
    // Read after make has run and before the import, so a later difference can come only from the
    // refused import.
    for (const char* name : SceneFiles) before.push_back(ReadBytes(out / name));

    const ToolRun run = RunTool("import " + (scene / "scene.tmx") + " " + out.path);
    EXPECT_EQ(run.status, 1);
    // An exact match, so a second line, a warning or a different first complaint fails the case as
    // well.
    EXPECT_EQ(run.err, "demo-assets: " + WithDirectory(GetParam().reason, scene.path) + "\n");
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(ReadBytes(out / SceneFiles[i]), before[i]) << SceneFiles[i];
    // make's six files and its stamp, nothing else.
    size_t files = 0;
    // Comparing the six files would not notice an additional one, such as a partly written or
    // temporary file, so the entries are counted too.
    for (const auto& entry : std::filesystem::directory_iterator(out.path)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 7u) << "a file was left beside the data set";
}

INSTANTIATE_TEST_SUITE_P(Import, BadSceneTest, ::testing::ValuesIn(BadCases),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             std::string name = info.param.name;
                             // Test names may hold only letters, digits and underscores, so "XML
                             // cut short" becomes XML_cut_short. The cast is needed because
                             // isalnum is undefined for negative char values.
                             for (char& c : name) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
