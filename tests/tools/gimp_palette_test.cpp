// The GIMP palette reader: files as GIMP, Aseprite and our export write them
// give their entries in order, and malformed ones are refused by line.

#include "tools/exchange/gimp_palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(GimpPaletteTest, EntriesAreReadInOrderWhateverTheHeadersAndNames) {
    // GIMP's header lines, a comment, CRLF endings, names with spaces, a
    // tab-separated entry, and only three entries: the rest is black. The
    // same with the UTF-8 byte-order mark that Windows editors write first.
    const std::string text =
        "GIMP Palette\r\nName: My colours\r\nColumns: 4\r\n# made by hand\r\n"
        "  0   0   0\tBackground\r\n255 128   7\tOrange peel\r\n"
        "\r\n12\t200\t7\r\n";
    for (const std::string& file : {text, "\xef\xbb\xbf" + text}) {
        std::vector<uint8_t> palette(768, 99);
        std::string reason;
        int32_t entries = 0;
        ASSERT_TRUE(ParseGimpPalette(file, "p.gpl", palette.data(), &reason, &entries)) << reason;
        EXPECT_EQ(entries, 3);
        EXPECT_EQ(std::vector<uint8_t>(palette.begin(), palette.begin() + 9),
                  (std::vector<uint8_t>{0, 0, 0, 255, 128, 7, 12, 200, 7}));
        EXPECT_EQ(std::vector<uint8_t>(palette.begin() + 9, palette.end()),
                  std::vector<uint8_t>(759, 0));
    }
}

TEST(GimpPaletteTest, OurOwnPaletteFileReadsBackAsThePalette) {
    std::vector<uint8_t> palette(768);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 13 + 5);
    std::vector<uint8_t> read(768);
    std::string reason;
    ASSERT_TRUE(ParseGimpPalette(FormatGimpPalette(palette.data()), "p.gpl", read.data(), &reason))
        << reason;
    EXPECT_EQ(read, palette);
}

TEST(GimpPaletteTest, MalformedFilesAreRefusedNamingTheLine) {
    std::string tooMany = "GIMP Palette\n";
    for (int i = 0; i < 257; ++i) tooMany += "1 2 3\n";
    const struct {
        const char* name;
        std::string text;
        std::string reason;
    } cases[] = {
        {"empty", "", "p.gpl: not a GIMP palette (the file is empty)"},
        {"no header", "0 0 0\n", "p.gpl: not a GIMP palette (its first line is not \"GIMP Palette\")"},
        {"no entries", "GIMP Palette\nName: x\n", "p.gpl: the palette has no colours"},
        {"channel above 255", "GIMP Palette\n1 2 3\n1 256 3\n",
         "p.gpl: line 3 is not an entry of red, green and blue from 0 to 255"},
        {"two channels", "GIMP Palette\n1 2\n", "p.gpl: line 2 is not an entry of red, green and blue from 0 to 255"},
        {"negative channel", "GIMP Palette\n-1 2 3\n",
         "p.gpl: line 2 is not an entry of red, green and blue from 0 to 255"},
        {"257 entries", tooMany, "p.gpl: more than 256 colours"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> palette(768);
        std::string reason;
        EXPECT_FALSE(ParseGimpPalette(c.text, "p.gpl", palette.data(), &reason)) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
    }
}

}  // namespace
