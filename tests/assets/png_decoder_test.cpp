// The PNG decoder, and our encoder, against libpng used directly: what we
// encode reads back through libpng's simplified interface as the pixels
// through the palette, and files libpng writes in every colour type and bit
// depth decode to the pixels they hold; damaged and oversized files are
// refused with their reason before anything large is allocated.

#include "assets/png_decoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Every channel tells entries apart in its own way, with values wrapping at 256: entry 253 is
// (253, 2, 235), since 253 * 7 = 1771 leaves 235.
std::vector<uint8_t> TestPalette() {
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = static_cast<uint8_t>(i);
        palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
        palette[3 * i + 2] = static_cast<uint8_t>(i * 7);
    }
    return palette;
}

TEST(PngImageTest, EncodedIndexedImageReadsBackThroughThePaletteWithTheKeyTransparent) {
    const int32_t width = 5;
    const int32_t height = 3;
    // The key 253 occurs four times. Index 255 lies beyond the key, so it checks that an entry the
    // transparency table does not reach stays opaque.
    const Bytes pixels = {0, 1, 2, 253, 255, 253, 253, 7, 8, 9, 100, 200, 253, 0, 1};
    const Bytes palette = TestPalette();
    Bytes png;
    std::string reason;
    ASSERT_TRUE(EncodeIndexedPng(pixels.data(), width, height, palette.data(), 253, &png, &reason))
        << reason;
    // Byte 24 follows the 8-byte signature, the chunk's length and type (4 each), and the width
    // and height (4 each).
    EXPECT_EQ(png.at(24), 8);  // IHDR bit depth
    EXPECT_EQ(png.at(25), 3);  // IHDR colour type: palette

    png_image image{};
    // libpng's simplified interface requires the structure to be zeroed and its version set before
    // the first call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
    // The format has to be chosen between the two read calls: PNG_IMAGE_SIZE and the final read
    // both depend on it. Here it gives 5 * 3 * 4 = 60 bytes.
    image.format = PNG_FORMAT_RGBA;
    Bytes rgba(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, which the 4 * i indexing below relies on.
    // No background colour is needed because the output keeps its alpha.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) << image.message;
    ASSERT_EQ(image.width, 5u);
    ASSERT_EQ(image.height, 3u);
    // The whole palette is in the file, though these pixels use only ten different entries.
    EXPECT_EQ(image.colormap_entries, 256u);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t p = pixels[i];
        EXPECT_EQ(rgba[4 * i + 3], p == 253 ? 0 : 255) << i;
        // The colour beneath a transparent pixel is left out here; the comparison of the decoded
        // palette further down covers entry 253.
        if (p != 253) {
            EXPECT_EQ(Bytes(rgba.begin() + 4 * i, rgba.begin() + 4 * i + 3),
                      Bytes(palette.begin() + 3 * p, palette.begin() + 3 * p + 3))
                << i;
        }
    }

    // And our decoder gives back the indices and the palette as they were.
    DecodedPng decoded;
    ASSERT_TRUE(DecodePng(png.data(), png.size(), &decoded, &reason)) << reason;
    EXPECT_EQ(decoded.form, PngForm::Indexed);
    EXPECT_EQ(decoded.indices, pixels);
    EXPECT_EQ(decoded.palette, palette);
    // The transparency table ends at the key, so it holds entries 0 to 253. PNG treats palette
    // entries past the table's end as opaque.
    ASSERT_EQ(decoded.paletteAlpha.size(), 254u);
    EXPECT_EQ(decoded.paletteAlpha[253], 0);
    EXPECT_EQ(decoded.paletteAlpha[252], 255);
}

// Both packings, over several stored blocks and IDAT chunks, read through
// libpng as the pixels through the palette: the pages' PNGs (stored) are as
// readable as the desktop's (deflated).
TEST(PngImageTest, LibpngReadsBothPackingsOfALargerFrame) {
    // With one filter byte per row the data is 301 * 251 = 75551 bytes, more than the 65535 a
    // single stored block can hold.
    const int32_t width = 300;
    const int32_t height = 251;
    Bytes pixels(static_cast<size_t>(width) * height);
    // Adding the row number makes the pattern shift from row to row, so misplaced rows are
    // noticed. The first pixel of row 1 is 300 * 7 + 1 = 2101, stored as 53.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 300);
    const Bytes palette = TestPalette();
    for (const ZlibPacking packing : {ZlibPacking::Stored, ZlibPacking::Deflated}) {
        Bytes png;
        std::string reason;
        ASSERT_TRUE(EncodeIndexedPng(pixels.data(), width, height, palette.data(),
                                     NoTransparentIndex, &png, &reason, packing))
            << reason;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()))
            << image.message;
        // Nothing is transparent in this image, so three bytes per pixel lose nothing and can be
        // compared directly with the palette's triples.
        image.format = PNG_FORMAT_RGB;
        Bytes rgb(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
            << image.message;
        Bytes expected;
        for (const uint8_t p : pixels)
            expected.insert(expected.end(), palette.begin() + 3 * p, palette.begin() + 3 * p + 3);
        EXPECT_EQ(rgb, expected);
    }
}

// A PNG written with libpng's own interface: rows already packed as the
// colour type and depth store them.
struct PngFixture {
    // The defaults let a case without palette or transparency stop after its rows. In the
    // initialisers, std::move takes the parameter, not the member of the same name.
    PngFixture(int colourType, int bitDepth, int32_t width, int32_t height, std::vector<Bytes> rows,
            int paletteEntries = 0, Bytes trns = {}, bool interlaced = false)
        : colourType(colourType), bitDepth(bitDepth), width(width), height(height),
          rows(std::move(rows)), paletteEntries(paletteEntries), trns(std::move(trns)),
          interlaced(interlaced) {}
    int colourType;
    int bitDepth;
    int32_t width;
    int32_t height;
    // One element per image row, top first, even when interlaced. libpng gets only a pointer to
    // each row, so every row must hold the full packed width: 11 pixels of 1 bit need 2 bytes.
    std::vector<Bytes> rows;
    int paletteEntries;
    Bytes trns;  // palette alpha, or for grey / RGB one colour as 16-bit grey or red, green, blue
    bool interlaced;
};

// libpng calls this repeatedly as output becomes ready. The io pointer is the address of
// WritePng's own buffer, registered through png_set_write_fn, so each piece is added at its end.
void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Follows the order libpng needs: header fields, palette and transparency are set first, then
// written by png_write_info, then the rows and the end. On failure the test is marked as failed
// and the result is empty.
Bytes WritePng(const PngFixture& fixture) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng reports an error by jumping back here, where setjmp then
    // returns nonzero. This branch must release both structures, because the normal clean-up at
    // the end is skipped.
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng could not write the fixture";
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colourType,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    // Values wrap at 256: entry 1 is (3, 1, 254), and entry 200 has red 600 - 512 = 88. All 256
    // are filled, but only the first paletteEntries go into the file.
    for (int i = 0; i < 256; ++i) colours[i] = {uint8_t(i * 3), uint8_t(i), uint8_t(255 - i)};
    if (fixture.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, colours, fixture.paletteEntries);
        if (!fixture.trns.empty()) {
            // The table may be shorter than the palette: {255, 0} sets entries 0 and 1 of a
            // 16-entry palette and leaves the others opaque.
            png_set_tRNS(png, info, fixture.trns.data(), static_cast<int>(fixture.trns.size()), nullptr);
        }
    } else if (!fixture.trns.empty()) {
        png_color_16 colour{};
        // Joins byte pairs, high byte first: {0, 4, 0, 5, 0, 6} becomes 4, 5, 6. Six bytes are
        // read whatever the colour type, so a fixture with a transparent colour must supply all
        // six, for grey too.
        colour.gray = colour.red = static_cast<png_uint_16>(fixture.trns[0] << 8 | fixture.trns[1]);
        colour.green = static_cast<png_uint_16>(fixture.trns[2] << 8 | fixture.trns[3]);
        colour.blue = static_cast<png_uint_16>(fixture.trns[4] << 8 | fixture.trns[5]);
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    // The pointers refer to the fixture's own rows, which must outlive the write. The cast is
    // there because libpng's row type is not const.
    for (const Bytes& row : fixture.rows) rows.push_back(const_cast<png_bytep>(row.data()));
    // Also makes the Adam7 passes itself, so interlaced fixtures need no loop here.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct DecodeCase {
    DecodeCase(const char* name, PngFixture fixture, PngForm form, Bytes expected, Bytes expectedAlpha = {})
        : name(name), fixture(std::move(fixture)), form(form), expected(std::move(expected)),
          expectedAlpha(std::move(expectedAlpha)) {}
    const char* name;
    PngFixture fixture;
    PngForm form;
    Bytes expected;  // indices, or red, green, blue, alpha per pixel
    Bytes expectedAlpha;  // indexed: the tRNS entries
};

class PngDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Each case is written by libpng and decoded by DecodePng, so the decoder is checked against files
// our encoder had no part in.
TEST_P(PngDecodeTest, GivesThePixelsTheFileHolds) {
    const DecodeCase& c = GetParam();
    const Bytes png = WritePng(c.fixture);
    DecodedPng decoded;
    std::string reason;
    ASSERT_TRUE(DecodePng(png.data(), png.size(), &decoded, &reason)) << reason;
    EXPECT_EQ(decoded.width, c.fixture.width);
    EXPECT_EQ(decoded.height, c.fixture.height);
    ASSERT_EQ(decoded.form, c.form);
    if (c.form == PngForm::Indexed) {
        EXPECT_EQ(decoded.indices, c.expected);
        // The palette keeps the size the file gives it and is not padded to 256 entries: 16
        // entries give 48 bytes.
        EXPECT_EQ(decoded.palette.size(), 3u * c.fixture.paletteEntries);
        // Reading offsets 3 to 5 needs a palette of at least two entries, so any indexed case
        // added to the table must have that many.
        EXPECT_EQ(decoded.palette.at(3), 3);  // entry 1 is (3, 1, 254)
        EXPECT_EQ(decoded.palette.at(5), 254);
        EXPECT_EQ(decoded.paletteAlpha, c.expectedAlpha);
    } else {
        EXPECT_EQ(decoded.rgba, c.expected);
    }
    const bool grey = c.fixture.colourType == PNG_COLOR_TYPE_GRAY ||
                      c.fixture.colourType == PNG_COLOR_TYPE_GRAY_ALPHA;
    // The depth reported is the file's own, not that of the output: the 4-bit grey case reports 4
    // although its samples come back as 8-bit. Palette and RGB files report 0.
    EXPECT_EQ(decoded.greyBitDepth, grey ? c.fixture.bitDepth : 0);
}

// Rows are packed high bits first and padded to a byte: 0x1F, 0x20 at 4 bits and width 3 is 1, 15,
// 2, with the last half byte unused. Grey at 4 bits is scaled by 17, so 0xF1 gives 255 and 17. In
// the transparent colour case only the pixel equal to (4, 5, 6) gets alpha 0.
const DecodeCase DecodeCases[] = {
    // 1-bit: 8 pixels in one byte, high bit first, and 3 in the next.
    {"palette_1_bit", {PNG_COLOR_TYPE_PALETTE, 1, 11, 1, {{0b10110001, 0b01000000}}, 2},
     PngForm::Indexed, {1, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0}},
    {"palette_2_bit", {PNG_COLOR_TYPE_PALETTE, 2, 5, 1, {{0b00011011, 0b11000000}}, 4},
     PngForm::Indexed, {0, 1, 2, 3, 3}},
    {"palette_4_bit_with_trns",
     {PNG_COLOR_TYPE_PALETTE, 4, 3, 2, {{0x1F, 0x20}, {0x0E, 0xD0}}, 16, {255, 0}},
     PngForm::Indexed, {1, 15, 2, 0, 14, 13}, {255, 0}},
    {"palette_8_bit_interlaced",
     {PNG_COLOR_TYPE_PALETTE, 8, 3, 3, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}, 9, {}, true},
     PngForm::Indexed, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    {"grey_8_bit", {PNG_COLOR_TYPE_GRAY, 8, 2, 1, {{7, 200}}}, PngForm::Colour,
     {7, 7, 7, 255, 200, 200, 200, 255}},
    {"grey_4_bit_scaled_to_8", {PNG_COLOR_TYPE_GRAY, 4, 2, 1, {{0xF1}}}, PngForm::Colour,
     {255, 255, 255, 255, 17, 17, 17, 255}},
    {"grey_16_bit_keeps_the_high_byte", {PNG_COLOR_TYPE_GRAY, 16, 1, 1, {{0xAB, 0xCD}}},
     PngForm::Colour, {0xAB, 0xAB, 0xAB, 255}},
    {"grey_with_alpha", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, 1, {{9, 0, 10, 128}}}, PngForm::Colour,
     {9, 9, 9, 0, 10, 10, 10, 128}},
    {"rgb_16_bit_keeps_the_high_byte",
     {PNG_COLOR_TYPE_RGB, 16, 1, 1, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}}}, PngForm::Colour,
     {0x12, 0x56, 0x9A, 255}},
    {"rgb_with_a_transparent_colour",
     {PNG_COLOR_TYPE_RGB, 8, 2, 1, {{1, 2, 3, 4, 5, 6}}, 0, {0, 4, 0, 5, 0, 6}}, PngForm::Colour,
     {1, 2, 3, 255, 4, 5, 6, 0}},
    {"rgba_8_bit", {PNG_COLOR_TYPE_RGB_ALPHA, 8, 1, 2, {{1, 2, 3, 0}, {4, 5, 6, 255}}},
     PngForm::Colour, {1, 2, 3, 0, 4, 5, 6, 255}},
};

// The case name becomes part of the test's name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Forms, PngDecodeTest, ::testing::ValuesIn(DecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Appends length, type, data and CRC, both numbers with the high byte first. The CRC covers the
// type and the data but not the length, which is why those two are gathered in body first. type
// must have at least four characters.
void PutChunk(Bytes& out, const char* type, const Bytes& data) {
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(length >> shift));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    const uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(crc >> shift));
}

// A file of a signature, an IHDR of the given size (8-bit grey), three bytes
// of image data and IEND.
Bytes HeaderOnly(uint32_t width, uint32_t height) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    for (const uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(static_cast<uint8_t>(side >> shift));
    // Five single-byte fields follow the two sides, making up IHDR's 13 bytes; the leading 8 is
    // the bit depth.
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
    PutChunk(out, "IHDR", ihdr);
    // Three bytes of data make the file 8 + 25 + 15 + 12 = 60 bytes, the size quoted in one of the
    // expected reasons.
    PutChunk(out, "IDAT", {0x78, 0x9C, 0x03});
    PutChunk(out, "IEND", {});
    return out;
}

TEST(PngImageTest, RefusesDamagedAndOversizedFilesWithTheirReason) {
    const Bytes good = WritePng({PNG_COLOR_TYPE_RGB, 8, 4, 4,
                                 std::vector<Bytes>(4, Bytes(12, 77))});
    Bytes badCrc = good;
    badCrc[good.size() - 13] ^= 0x55;  // the IDAT's CRC, just before the 12 bytes of IEND
    // One palette entry, and a pixel naming the fourth.
    const Bytes beyondPalette = WritePng({PNG_COLOR_TYPE_PALETTE, 8, 2, 1, {{0, 3}}, 1});
    struct Case {
        const char* name;
        Bytes bytes;
        std::string reason;
    };
    // The three large headers reach different limits. 70000 x 1 has few pixels but is too wide;
    // 20000 x 20000 is 400000000 pixels, over the total; 10000 x 10000 is 100000000, under the
    // total, but far more than deflate could pack into 60 bytes. The cut at byte 40 falls after
    // IHDR, which ends at byte 33, and inside the next chunk.
    const Case cases[] = {
        {"empty", {}, "not a PNG file"},
        {"a BMP", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, "not a PNG file"},
        {"cut after the header", Bytes(good.begin(), good.begin() + 40), "the file ends early"},
        {"damaged image data", badCrc, "IDAT: CRC error"},
        {"index beyond the palette", beyondPalette,
         "pixel (1, 0) uses palette entry 3; the file's palette has 1"},
        {"wider than the limit", HeaderOnly(70000, 1), "Invalid IHDR data (Image width exceeds user limit in IHDR)"},
        {"more pixels than the limit", HeaderOnly(20000, 20000),
         "the image is 20000 \u00d7 20000 pixels; at most 134217728 pixels in all"},
        {"more pixels than its bytes can hold", HeaderOnly(10000, 10000),
         "the file's 60 bytes cannot hold 10000 \u00d7 10000 pixels"},
    };
    for (const Case& c : cases) {
        DecodedPng decoded;
        std::string reason;
        EXPECT_FALSE(DecodePng(c.bytes.data(), c.bytes.size(), &decoded, &reason)) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        // A refusal must leave no pixels behind in either form, including when the fault appears
        // only after decoding has begun, as with the bad palette index.
        EXPECT_TRUE(decoded.indices.empty() && decoded.rgba.empty()) << c.name;
    }
}

}  // namespace
