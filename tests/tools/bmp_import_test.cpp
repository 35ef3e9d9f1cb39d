// The import's BMP reader on small files built here byte by byte, where the
// tools' own outputs (tests/tools/user_art_test.cpp) do not reach: RLE
// escapes (delta, early ends), alpha conventions of 32-bit pixels, and
// malformed files, each refused with its place.

#include "tools/exchange/bmp_import.h"

#include "tests/assets/asset_file_builders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::vector<uint8_t> Table16 = [] {
    std::vector<uint8_t> table;
    for (uint8_t i = 0; i < 16; ++i) table.insert(table.end(), {i, uint8_t(i * 2), uint8_t(i * 3), 0});
    return table;
}();

DecodedPng Decode(const std::vector<uint8_t>& bytes) {
    DecodedPng picture;
    int32_t entries = -1;
    std::string reason;
    EXPECT_TRUE(DecodeUserBmp(bytes.data(), bytes.size(), &picture, &entries, &reason)) << reason;
    return picture;
}

TEST(BmpImportTest, RleStreamsDecodeWithTheirEscapes) {
    // 6 x 3, rows bottom up. RLE8: the bottom row a run of 3 then an
    // absolute run of 3, padded; the middle row one pixel, then a delta of
    // (2, 1) up to the top row, which ends early. Skipped pixels are entry 0.
    const std::vector<uint8_t> rle8 = {3, 7, 0, 3, 1, 2, 9, 0, 0, 0,  // bottom: 7 7 7 1 2 9
                                       1, 5, 0, 2, 2, 1,              // middle: 5, then up, x 3
                                       2, 4, 0, 1};                   // top: 4 4, end of bitmap
    DecodedPng picture = Decode(BuildBmpOfBytes(6, 3, 8, 1, Table16, rle8));
    ASSERT_EQ(picture.form, PngForm::Indexed);
    EXPECT_EQ(picture.indices, (std::vector<uint8_t>{0, 0, 0, 4, 4, 0,  //
                                                     5, 0, 0, 0, 0, 0,  //
                                                     7, 7, 7, 1, 2, 9}));
    // RLE4: an encoded run alternates its two nibbles; an odd absolute run is
    // padded to 16 bits.
    const std::vector<uint8_t> rle4 = {5, 0x12, 0, 0,          // bottom: 1 2 1 2 1
                                       0, 3, 0x34, 0x50, 0, 0,  // top: 3 4 5, padded
                                       0, 1};
    picture = Decode(BuildBmpOfBytes(5, 2, 4, 2, Table16, rle4));
    EXPECT_EQ(picture.indices, (std::vector<uint8_t>{3, 4, 5, 0, 0, 1, 2, 1, 2, 1}));
    EXPECT_EQ(picture.palette.size(), 48u);
    EXPECT_EQ(std::vector<uint8_t>(picture.palette.begin() + 3, picture.palette.begin() + 6),
              (std::vector<uint8_t>{3, 2, 1}));
}

TEST(BmpImportTest, ThirtyTwoBitAlphaFollowsTheWriter) {
    // BI_RGB whose fourth bytes are all 0 is opaque; with any set they are
    // alpha; bit fields take the alpha mask, here a 4-bit one scaled to 8.
    const std::vector<uint8_t> unused = {1, 2, 3, 0, 4, 5, 6, 0};
    EXPECT_EQ(Decode(BuildBmpOfBytes(2, 1, 32, 0, {}, unused)).rgba,
              (std::vector<uint8_t>{3, 2, 1, 255, 6, 5, 4, 255}));
    const std::vector<uint8_t> alpha = {1, 2, 3, 0, 4, 5, 6, 128};
    EXPECT_EQ(Decode(BuildBmpOfBytes(2, 1, 32, 0, {}, alpha)).rgba,
              (std::vector<uint8_t>{3, 2, 1, 0, 6, 5, 4, 128}));
    const std::vector<uint8_t> fields = {0x21, 0x43, 0x65, 0xf0};  // 0xf0654321
    const std::vector<uint32_t> masks = {0xff0000, 0xff00, 0xff, 0xf0000000};
    EXPECT_EQ(Decode(BuildBmpOfBytes(1, 1, 32, 6, {}, fields, masks)).rgba,
              (std::vector<uint8_t>{0x65, 0x43, 0x21, 255}));
    // A channel without a mask is 0.
    EXPECT_EQ(Decode(BuildBmpOfBytes(1, 1, 32, 3, {}, fields, {0, 0xff00, 0xff})).rgba,
              (std::vector<uint8_t>{0, 0x43, 0x21, 255}));
    // Top-down rows (negative height) keep their order.
    const std::vector<uint8_t> rows = {1, 2, 3, 0, 4, 5, 6, 0};
    EXPECT_EQ(Decode(BuildBmpOfBytes(1, -2, 32, 0, {}, rows)).rgba,
              (std::vector<uint8_t>{3, 2, 1, 255, 6, 5, 4, 255}));
}

TEST(BmpImportTest, MalformedFilesAreRefusedWithThePlace) {
    const size_t at = 14 + 40 + Table16.size();  // where the pixels start
    const std::string byte = "RLE8 data at byte ";
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        std::string reason;
    } cases[] = {
        {"run past the row", BuildBmpOfBytes(4, 2, 8, 1, Table16, {3, 1, 2, 1, 0, 1}),
         byte + std::to_string(at + 2) + ": a run of 2 pixels from (3, 1) passes the end of its row (width 4)"},
        {"delta out of the picture", BuildBmpOfBytes(4, 2, 8, 1, Table16, {0, 2, 1, 2, 0, 1}),
         byte + std::to_string(at) + ": a move of (1, 2) from (0, 1) leaves the 4 \u00d7 2 picture"},
        {"no end of bitmap", BuildBmpOfBytes(4, 2, 8, 1, Table16, {4, 1, 0, 0}),
         byte + std::to_string(at + 4) + ": the data ends before its end-of-bitmap mark"},
        {"absolute run cut short", BuildBmpOfBytes(4, 2, 8, 1, Table16, {0, 4, 1, 2}),
         byte + std::to_string(at) + ": the data ends inside a run of 4 pixels"},
        {"pixels after the last row",
         BuildBmpOfBytes(2, 1, 8, 1, Table16, {2, 1, 0, 0, 1, 1, 0, 1}),
         byte + std::to_string(at + 4) + ": pixels after the last of the 1 rows"},
        {"RLE too short for its size", BuildBmpOfBytes(10000, 10000, 8, 1, Table16, {0, 1}),
         "its RLE8 data of 2 bytes cannot encode 10000 \u00d7 10000 pixels"},
        {"side too large", BuildBmpOfBytes(70000, 1, 24, 0, {}, std::vector<uint8_t>(4)),
         "the picture is 70000 \u00d7 1 pixels; at most 65535 each way and 134217728 in all"},
        {"16-bit pixels", BuildBmpOfBytes(1, 1, 16, 0, {}, {0, 0, 0, 0}),
         "16-bit pixels are not read; a BMP here has 1, 4, 8, 24 or 32 bits a pixel"},
        {"RLE8 on 4-bit pixels", BuildBmpOfBytes(1, 1, 4, 1, Table16, {0, 1}),
         "compression 1 with 4-bit pixels is not read (uncompressed, RLE8 for 8 bits, RLE4 for 4, "
         "bit fields for 32)"},
        {"top-down RLE", BuildBmpOfBytes(1, -1, 8, 1, Table16, {0, 1}),
         "its RLE rows are stored top down, which BMP does not allow"},
        {"rows cut short", BuildBmpOfBytes(4, 2, 24, 0, {}, std::vector<uint8_t>(20)),
         "the file ends inside its pixel rows (20 bytes of 24)"},
        {"mask in pieces",
         BuildBmpOfBytes(1, 1, 32, 3, {}, {0, 0, 0, 0}, {0xff00ff, 0xff00, 0xff}),
         "a bit-field mask is not one run of bits"},
        {"no pixels", BuildBmpOfBytes(0, 1, 24, 0, {}, {}),
         "the picture is 0 \u00d7 1 pixels; it has none"},
        {"masks cut short", BuildBmpOfBytes(1, 1, 32, 3, {}, {}),
         "the file ends inside its bit-field masks"},
    };
    for (const auto& c : cases) {
        DecodedPng picture;
        int32_t entries = 0;
        std::string reason;
        EXPECT_FALSE(DecodeUserBmp(c.file.data(), c.file.size(), &picture, &entries, &reason))
            << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_TRUE(picture.indices.empty() && picture.rgba.empty()) << c.name;
    }
    // A colour table cut short: the file ends inside it.
    std::vector<uint8_t> cut = BuildBmpOfBytes(1, 1, 8, 0, Table16, {});
    cut.resize(14 + 40 + 8);
    DecodedPng picture;
    int32_t entries = 0;
    std::string reason;
    EXPECT_FALSE(DecodeUserBmp(cut.data(), cut.size(), &picture, &entries, &reason));
    EXPECT_EQ(reason, "the file ends inside its colour table of 16 entries");
}

}  // namespace
