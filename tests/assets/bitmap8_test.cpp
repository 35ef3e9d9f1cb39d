/*
 * Checks the bitmap reader on both its ways in, LoadBitmap8 for a file on disk and DecodeBitmap8
 * for bytes in memory. One file is written out byte by byte; the others come from BuildBmp, which
 * turns a BmpSpec into bytes. Accepted files are compared pixel by pixel with the builder's
 * formulas, while rejected ones must give an exact reason through ExpectRejected. Bitmaps that
 * load are given back with ReleaseBitmap8, and the number of open files is compared around loads
 * from disk.
 */
#include "assets/bitmap8.h"

#include <climits>

#include "tests/assets/asset_test_support.h"

namespace {

using Bitmap8Test = AssetFileTest;

// Relies on the bitmap reader standing first in AllReaders(); a new order there would aim the
// rejection tests at another reader.
const ReaderUnderTest& BitmapReader() { return AllReaders()[0]; }

// Checks every pixel and every palette entry against the builder's formulas.
void ExpectBitmapMatches(const Bitmap8* bitmap, const BmpSpec& spec) {
    // A failed ASSERT leaves only this helper, so the calling test carries on with its next
    // statement.
    ASSERT_NE(bitmap, nullptr);
    // A negative height marks rows stored top-down. The loaded bitmap must report the plain row
    // count, so -3 becomes 3.
    const int32_t rows = spec.height < 0 ? -spec.height : spec.height;
    ASSERT_EQ(bitmap->width, spec.width);
    ASSERT_EQ(bitmap->height, rows);
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < spec.width; ++column) {
            // Loaded pixels are packed without row padding, top row first: at width 5, column 1 of
            // row 2 is index 11.
            ASSERT_EQ(bitmap->pixels[int64_t{row} * spec.width + column], BmpPixel(row, column))
                << "pixel (" << column << ", " << row << ")";
        }
    }
    // A count of 0 stands for the full 256 entries, and a larger table is cut to 256: 300 gives
    // 256, 16 stays 16.
    const uint32_t entries =
        spec.colourCount == 0 || spec.colourCount > 256 ? 256 : spec.colourCount;
    for (uint32_t i = 0; i < 256; ++i) {
        // Entries past the stored table are expected to be black, hence the zeros when nothing is
        // filled in.
        uint8_t stored[4] = {0, 0, 0, 0};
        if (i < entries) {
            BmpStoredEntry(i, stored);
        }
        // The file stores blue, green, red and a spare byte, the palette red, green, blue, so the
        // indexes run in opposite directions.
        EXPECT_EQ(bitmap->palette[3 * i + 0], stored[2]) << "red of entry " << i;
        EXPECT_EQ(bitmap->palette[3 * i + 1], stored[1]) << "green of entry " << i;
        EXPECT_EQ(bitmap->palette[3 * i + 2], stored[0]) << "blue of entry " << i;
    }
}

// Written by hand, independent of the builder: 3 x 2 pixels, two colours, rows
// stored bottom row first, each padded by one byte.
TEST_F(Bitmap8Test, HandWrittenFile) {
    // clang-format off
    const Bytes file{
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,           // file header, bfOffBits 62
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0,         // biSize 40, 3 x 2, 8 bits
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,          // compression .. pixels per metre
        2, 0, 0, 0, 0, 0, 0, 0,                                  // biClrUsed 2
        1, 2, 3, 4, 0x10, 0x20, 0x30, 0x40,                      // colour table
        7, 8, 9, 0xEE, 1, 2, 3, 0xEE,                            // rows, bottom row first
    };
    // clang-format on
    const int openBefore = OpenFileCount();
    std::string reason;
    Bitmap8* bitmap = LoadBitmap8(Write("hand.bmp", file).c_str(), &reason);
    EXPECT_EQ(OpenFileCount(), openBefore);
    ASSERT_NE(bitmap, nullptr) << reason;
    EXPECT_EQ(bitmap->width, 3);
    EXPECT_EQ(bitmap->height, 2);
    // The top row comes first although the file stores 7, 8, 9 first, and the 0xEE padding bytes
    // are gone.
    EXPECT_EQ(Bytes(bitmap->pixels, bitmap->pixels + 6), (Bytes{1, 2, 3, 7, 8, 9}));
    // The stored entry 1, 2, 3, 4 becomes 3, 2, 1: the order is turned round and the fourth byte
    // dropped.
    EXPECT_EQ(Bytes(bitmap->palette, bitmap->palette + 6), (Bytes{3, 2, 1, 0x30, 0x20, 0x10}));
    EXPECT_EQ(Bytes(bitmap->palette + 6, bitmap->palette + 768), Bytes(762, 0));
    // One block: header, palette, pixels.
    EXPECT_EQ(bitmap->palette, reinterpret_cast<uint8_t*>(bitmap) + sizeof(Bitmap8));
    // The 768 palette bytes are 256 entries of three, with the pixels directly behind them.
    EXPECT_EQ(bitmap->pixels, bitmap->palette + 768);
    ReleaseBitmap8(bitmap);
}

TEST_F(Bitmap8Test, ReadsEveryAcceptedLayout) {
    struct Case {
        const char* what;
        BmpSpec spec;
    };
    std::vector<Case> cases;
    // Rows are padded to a multiple of 4 bytes, so these widths meet each padding from 0 to 3
    // twice: width 5 pads by 3, width 8 by 0.
    for (int32_t width = 1; width <= 8; ++width) {
        cases.push_back({"width 1 to 8, full colour table", {width, 3, 0}});
    }
    const std::vector<Case> others{
        {"one row", {5, 1, 0}},
        {"many rows", {7, 40, 0}},
        {"16 entries, pixels beyond them", {6, 4, 16}},
        {"300 entries, the first 256 kept", {3, 2, 300}},
        {"gap before bfOffBits", {5, 3, 16, 40, 7}},
        {"top-down rows", {5, -3, 16}},
        {"124-byte header", {4, 2, 16, 124}},
        {"108-byte header, top-down, gap", {6, -5, 0, 108, 3}},
        {"height 0", {5, 0, 16}},
        {"width 0", {0, 3, 16}},
        {"last row without padding", {5, 3, 2, 40, 0, false}},
        {"widest row", {Bitmap8MaxSide, 1, 1}},
        {"most rows, top-down", {1, -Bitmap8MaxSide, 1}},
    };
    cases.insert(cases.end(), others.begin(), others.end());

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", width " + std::to_string(c.spec.width) + ", height " +
                     std::to_string(c.spec.height));
        const Bytes file = BuildBmp(c.spec);
        const int openBefore = OpenFileCount();
        std::string reason;
        Bitmap8* bitmap = LoadBitmap8(Write("case.bmp", file).c_str(), &reason);
        EXPECT_EQ(OpenFileCount(), openBefore);
        EXPECT_NE(bitmap, nullptr) << reason;
        ExpectBitmapMatches(bitmap, c.spec);
        ReleaseBitmap8(bitmap);

        // The same bytes must decode alike without a file, so the two ways in cannot drift apart.
        Bitmap8* decoded = DecodeBitmap8(file.data(), file.size(), &reason);
        ExpectBitmapMatches(decoded, c.spec);
        ReleaseBitmap8(decoded);
    }
}

// 2 x 2 pixels, 2 colours, 3 bytes of gap: the headers end at 54, the colour
// table at 62, the pixels start at 65, the last pixel ends at 71 and its
// padding at 73.
BmpSpec SmallSpec() { return {2, 2, 2, 40, 3}; }

TEST_F(Bitmap8Test, RejectsEveryTruncation) {
    const Bytes whole = BuildBmp(SmallSpec());
    ASSERT_EQ(whole.size(), 73u);
    // Stops at 71, where the last pixel ends: 65 + one padded row of 4 + 2 pixels.
    for (size_t length = 0; length < 71; ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        const std::string held = std::to_string(length);
        std::string expected;
        // The size asked for grows as the reader learns more: 14 bytes of file header, 18 to reach
        // the end of biSize, 54 once biSize gives the header length, 62 with two colour entries of
        // 4 bytes.
        if (length < 14) {
            expected = "file ends after " + held + " of 14 bytes";
        } else if (length < 18) {
            expected = "file ends after " + held + " of 18 bytes";
        } else if (length < 54) {
            expected = "file ends after " + held + " of 54 bytes";
        } else if (length < 62) {
            expected = "file ends after " + held + " of 62 bytes";
        } else if (length < 65) {
            // Headers and colour table are whole here, but the pixels would start past the end. At
            // length 65 the start equals the end, which is allowed, and the missing pixels are
            // reported instead.
            expected = "bfOffBits 65 lies beyond the end of the file at " + held + " bytes";
        } else {
            expected = "file ends after " + held + " of 71 bytes";
        }
        const Bytes file(whole.begin(), whole.begin() + length);
        ExpectRejected(BitmapReader(), Write("cut.bmp", file), file, expected);
    }
    // Lengths 71 and 72 lack only padding of the last row, which the reader must not insist on.
    for (size_t length = 71; length <= whole.size(); ++length) {
        const Bytes file(whole.begin(), whole.begin() + length);
        std::string reason;
        Bitmap8* bitmap = DecodeBitmap8(file.data(), file.size(), &reason);
        EXPECT_NE(bitmap, nullptr) << "length " << length << ": " << reason;
        ReleaseBitmap8(bitmap);
    }
}

TEST_F(Bitmap8Test, RejectsFieldsOutsideWhatItReads) {
    struct Case {
        size_t offset;
        // Selects how the value is patched in; anything other than 1 or 2 is written as 4 bytes.
        int fieldBytes;  // 1, 2 or 4
        uint32_t value;
        std::string expected;
    };
    // Sizes in the reasons follow from the patched field. Width 20 needs 65 + 2 * 20 = 105 bytes,
    // height 30000 needs 65 + 29999 * 4 + 2 = 120063, and 100 colours need 54 + 400 = 454. The
    // extreme values also demand arithmetic wider than 32 bits: UINT32_MAX + 14 is 4294967309, and
    // the negated INT32_MIN is 2147483648.
    const std::vector<Case> cases{
        {0, 1, 'X', "no \"BM\" signature (bfType is 0x58 0x4D)"},
        {1, 1, 'A', "no \"BM\" signature (bfType is 0x42 0x41)"},
        {14, 4, 12, "biSize 12 is below 40"},
        {14, 4, 39, "biSize 39 is below 40"},
        {14, 4, 200, "file ends after 73 of 214 bytes"},
        {14, 4, UINT32_MAX, "file ends after 73 of 4294967309 bytes"},
        {28, 2, 4, "biBitCount 4 is not 8"},
        {28, 2, 24, "biBitCount 24 is not 8"},
        {30, 4, 1, "biCompression 1 is not 0 (BI_RGB, uncompressed)"},
        {30, 4, 3, "biCompression 3 is not 0 (BI_RGB, uncompressed)"},
        {18, 4, static_cast<uint32_t>(-1), "biWidth -1 is negative"},
        {18, 4, static_cast<uint32_t>(INT32_MIN), "biWidth -2147483648 is negative"},
        {18, 4, 32768, "biWidth 32768 is above 32767"},
        {18, 4, 20, "file ends after 73 of 105 bytes"},
        {22, 4, 32768, "biHeight 32768 is above 32767"},
        {22, 4, static_cast<uint32_t>(-32768), "biHeight -32768 means 32768 rows, above 32767"},
        {22, 4, static_cast<uint32_t>(INT32_MIN),
         "biHeight -2147483648 means 2147483648 rows, above 32767"},
        {22, 4, 30000, "file ends after 73 of 120063 bytes"},
        {46, 4, 100, "file ends after 73 of 454 bytes"},
        {10, 4, 0, "bfOffBits 0 lies inside the headers, which end at 54"},
        {10, 4, 53, "bfOffBits 53 lies inside the headers, which end at 54"},
        {10, 4, 58, "bfOffBits 58 lies inside the colour table of 2 entries, which ends at 62"},
        {10, 4, 74, "bfOffBits 74 lies beyond the end of the file at 73 bytes"},
        {10, 4, UINT32_MAX, "bfOffBits 4294967295 lies beyond the end of the file at 73 bytes"},
        {10, 4, 70, "file ends after 73 of 76 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset) + " = " + std::to_string(c.value));
        // Built afresh for each case, so exactly one field differs from a file that is otherwise
        // accepted.
        Bytes file = BuildBmp(SmallSpec());
        if (c.fieldBytes == 1) {
            file[c.offset] = static_cast<uint8_t>(c.value);
        } else if (c.fieldBytes == 2) {
            PatchU16(file, c.offset, static_cast<uint16_t>(c.value));
        } else {
            PatchU32(file, c.offset, c.value);
        }
        ExpectRejected(BitmapReader(), Write("bad.bmp", file), file, c.expected);
    }
}

}  // namespace
