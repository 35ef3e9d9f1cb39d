// demo-assets check on data sets a user might hand it: a map measured against
// each program's screen, and the warnings that do not fail a set.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tools/tool_test_support.h"

namespace {

using tool_test::Get32;
using tool_test::Lines;
using tool_test::ReadBytes;
using tool_test::RunTool;
using tool_test::ToolRun;
using tool_test::WriteBytes;

const std::string Times = " \u00d7 ";

// A map of width x height cells, every one tile 0.
std::vector<uint8_t> PlainMap(int32_t width, int32_t height) {
    // Width, then height, each 16 bits with the low byte first: a width of 300 would be stored as
    // 0x2C, 0x01.
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                                  static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8)};
    // Each cell takes two bytes, so 32 by 20 cells make 4 + 1280 = 1284 bytes.
    bytes.resize(4 + 2 * static_cast<size_t>(width) * height, 0);
    return bytes;
}

// Gives each test a freshly made default set in its own folder. The tests then replace or damage
// single files and run check on the result.
class CheckCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ToolRun made = RunTool("make " + data.path);
        ASSERT_EQ(made.status, 0) << made.err;
        // The numbers below are for the default set's 16 × 16 tiles.
        const std::vector<uint8_t> tiles = ReadBytes(data / "tile.bin");
        ASSERT_EQ(tiles.at(0), 4);
        ASSERT_EQ(tiles.at(1), 4);
    }
    // The options are joined straight onto the path, so they must begin with a space.
    ToolRun Check(const std::string& options = "") {
        return RunTool("check " + data.path + options);
    }

    Scratch data;
};

// demo-gdi composes 480 × 272 (30 × 17 tiles), demo-ddraw 640 × 480 (40 × 30);
// each needs one tile more than its screen on every side.
TEST_F(CheckCommandTest, TheMapIsMeasuredAgainstEachProgram) {
    // With 16-pixel tiles, 480 / 16 + 2 = 32 and 272 / 16 + 2 = 19; for demo-ddraw, 640 / 16 + 2 =
    // 42 and 480 / 16 + 2 = 32.
    const std::string gdiFits = "fits demo-gdi (needs 32" + Times + "19)";
    const std::string gdiSmall = "too small for demo-gdi (needs 32" + Times + "19)";
    const std::string ddrawFits = "fits demo-ddraw (needs 42" + Times + "32)";
    const std::string ddrawSmall = "too small for demo-ddraw (needs 42" + Times + "32)";
    struct Case {
        int32_t width;
        int32_t height;
        int status;
        std::string verdicts;
    };
    // The sizes sit on either side of the limits: 32 by 19 is the least demo-gdi takes, and one
    // column or row less fails. Status is 1 when neither program fits; 42 by 31 misses demo-ddraw
    // by one row and still passes.
    const Case cases[] = {
        {32, 20, 0, gdiFits + "; " + ddrawSmall},  {32, 19, 0, gdiFits + "; " + ddrawSmall},
        {31, 19, 1, gdiSmall + "; " + ddrawSmall}, {32, 18, 1, gdiSmall + "; " + ddrawSmall},
        {42, 32, 0, gdiFits + "; " + ddrawFits},   {42, 31, 0, gdiFits + "; " + ddrawSmall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        WriteBytes(data / "map.bin", PlainMap(c.width, c.height));
        const ToolRun run = Check();
        EXPECT_EQ(run.status, c.status) << run.out;
        const std::vector<std::string> lines = Lines(run.out);
        // Asserted before lines[5] is read, since the index itself is unchecked.
        ASSERT_EQ(lines.size(), 6u) << run.out;
        EXPECT_EQ(lines[5], "map.bin: " + std::to_string(c.width) + Times +
                                std::to_string(c.height) + " tiles, cells 0 to 0: " + c.verdicts);
    }
}

TEST_F(CheckCommandTest, SizeAsksForOneScreenAndAnswersAsItsProgramWould) {
    // 800 / 16 + 2 = 52 columns. 600 / 16 is 37.5, which rounds up to 38 rows and gives 40 with
    // the margin, so this map fits exactly.
    WriteBytes(data / "map.bin", PlainMap(52, 40));
    ToolRun run = Check(" --size 800x600");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(Lines(run.out).at(5), "map.bin: 52" + Times + "40 tiles, cells 0 to 0: fits a 800" +
                                        Times + "600 screen (needs 52" + Times + "40)");

    WriteBytes(data / "map.bin", PlainMap(52, 39));
    run = Check(" --size 800x600");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.out).at(5), "cannot load \"map.bin\": map is 52" + Times +
                                        "39 tiles; a 800" + Times + "600 screen needs at least 52" +
                                        Times + "40");

    // A map no screen refuses for its size, but for a cell, gets the programs'
    // line once.
    std::vector<uint8_t> map = PlainMap(42, 32);
    // The first cell follows the four header bytes; 0xFF, 0xFF there reads as the signed 16-bit
    // number -1.
    map[4] = 0xFF;
    map[5] = 0xFF;
    WriteBytes(data / "map.bin", map);
    run = Check();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.out).at(5),
              "cannot load \"map.bin\": map cell (0, 0) names tile -1; tile.bin has " +
                  std::to_string(tool_test::Get16(ReadBytes(data / "tile.bin"), 2)) + " tiles");
}

TEST_F(CheckCommandTest, TrailingBytesAreWarnedOfWithoutFailing) {
    struct Case {
        const char* file;
        size_t extra;
        int line;  // the warning's place among the lines: after its file's
    };
    const Case cases[] = {
        {"rimbo.bin", 1, 3}, {"palette.bin", 2, 4}, {"tile.bin", 3, 5}, {"map.bin", 300, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Remakes the whole set so that the bytes appended in the case before are gone; otherwise
        // their warning would add a line and break the count of seven.
        ASSERT_EQ(RunTool("make --force " + data.path).status, 0);
        std::vector<uint8_t> bytes = ReadBytes(data / c.file);
        const size_t announced = bytes.size();
        bytes.resize(announced + c.extra, 7);
        WriteBytes(data / c.file, bytes);
        const ToolRun run = Check();
        EXPECT_EQ(run.status, 0) << run.out;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 7u) << run.out;
        EXPECT_EQ(lines[c.line], std::string(c.file) + ": warning: " + std::to_string(c.extra) +
                                     " bytes after the " + std::to_string(announced) +
                                     " it announces are ignored");
    }
}

TEST_F(CheckCommandTest, ABitmapsOwnColoursAreWarnedOfWhereItsPixelsUseThem) {
    const std::vector<uint8_t> made = ReadBytes(data / "korea.bmp");
    const tool_test::Picture picture = tool_test::ParseBmp8(made);
    const std::vector<uint8_t> palette = ReadBytes(data / "palette.bin");
    ASSERT_EQ(picture.palette, palette);  // the default set's tables agree
    constexpr uint8_t Key = 254;
    bool used[256] = {};
    for (uint8_t index : picture.pixels) used[index] = true;
    // Finds the lowest index some pixel uses, passing over the key; unused below becomes the
    // lowest index no pixel uses. Either loop stops at 256 when it finds none, which the
    // assertions catch before the value serves as an index.
    int shown = 0;
    while (shown < 256 && (!used[shown] || shown == Key)) ++shown;
    int unused = 0;
    while (unused < 256 && used[unused]) ++unused;
    ASSERT_LT(shown, 256);
    ASSERT_LT(unused, 256);
    // Without key pixels in the picture, the key case below would merely repeat the unused one.
    ASSERT_TRUE(used[Key]);

    // The colour table follows the 14-byte file header and the info header, whose own size is
    // stored at offset 14.
    const size_t table = 14 + static_cast<size_t>(Get32(made, 14));
    auto withEntry = [&](int entry) {
        std::vector<uint8_t> bytes = made;
        // Entries are blue, green, red and a spare byte. Flipping the top bit moves red by 128,
        // say from 16 to 144, so the entry is sure to disagree with palette.bin.
        bytes[table + 4 * entry + 2] ^= 0x80;  // red
        return bytes;
    };
    // An entry its pixels show is named; the key colour and unused entries are
    // never seen, so they count for nothing.
    WriteBytes(data / "korea.bmp", withEntry(shown));
    ToolRun run = Check();
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 7u) << run.out;
    const uint8_t* rgb = &palette[3 * shown];
    const std::string colour =
        std::to_string(rgb[0]) + ", " + std::to_string(rgb[1]) + ", " + std::to_string(rgb[2]);
    EXPECT_EQ(lines[2], "korea.bmp: warning: its colour table has entry " + std::to_string(shown) +
                            " as (" + std::to_string(rgb[0] ^ 0x80) + ", " +
                            std::to_string(rgb[1]) + ", " + std::to_string(rgb[2]) +
                            "), palette.bin as (" + colour +
                            "); the programs show its pixels through palette.bin");
    // withEntry copies the untouched picture each time, so the entry changed above does not carry
    // over. Six lines mean that no warning was added.
    for (int entry : {int{Key}, unused}) {
        SCOPED_TRACE(entry);
        WriteBytes(data / "korea.bmp", withEntry(entry));
        run = Check();
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(Lines(run.out).size(), 6u) << run.out;
    }
}

}  // namespace
