// Our PNG writer and what it rests on, read back by the tests' own reader
// (tests/assets/png_read_back.h): the checksums against plain bitwise ones,
// the zlib stream in both packings, and the file's chunks as they are laid
// out. Runs in the wasm build too, where the packing is stored blocks.

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "assets/checksums.h"
#include "assets/png_encoder.h"
#include "assets/zlib_stream.h"
#include "tests/assets/png_read_back.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Leaves out the terminating zero, which would otherwise change the checksums.
Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

// About six bytes in seven are 'a', so deflate has something to shrink while the rest stays
// irregular. The standard fixes mt19937's sequence, so a seed gives the same draws on every
// platform.
Bytes RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random() % 7 == 0 ? random() : 'a');
    return bytes;
}

TEST(ChecksumTest, KnownValuesAndPiecesAgreeWithTheWhole) {
    struct Case {
        Bytes bytes;
        uint32_t crc;
        uint32_t adler;
    };
    // No bytes at all must give each checksum's starting result, 0 for the CRC and 1 for Adler-32.
    const Case cases[] = {
        {Bytes(), 0, 1},
        {Text("123456789"), 0xCBF43926u, 0x091E01DEu},
        {Text("Wikipedia"), 0xADAAC02Eu, 0x11E60398u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Crc32(Crc32Initial, c.bytes.data(), c.bytes.size()), c.crc);
        EXPECT_EQ(Adler32(Adler32Initial, c.bytes.data(), c.bytes.size()), c.adler);
    }
    // All 0xFF is the worst case for Adler-32's deferred modulus; the piece
    // boundaries fall inside and across its runs of 5552 bytes.
    for (const Bytes& bytes : {Bytes(100000, 0xFF), RandomBytes(70001, 5)}) {
        uint32_t crc = Crc32Initial;
        uint32_t adler = Adler32Initial;
        // Pieces grow as 1, 4, 13, 40 and so on up to 29524, and the last is cut to what remains.
        // Each call continues from the value the previous one returned, so the result must not
        // depend on where the data was split.
        for (size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 + 1) {
            const size_t size = std::min(piece, bytes.size() - at);
            crc = Crc32(crc, bytes.data() + at, size);
            adler = Adler32(adler, bytes.data() + at, size);
        }
        EXPECT_EQ(crc, ReferenceCrc32(bytes.data(), bytes.size()));
        EXPECT_EQ(adler, ReferenceAdler32(bytes.data(), bytes.size()));
    }
}

// Empty, one byte, a stored block exactly full and one byte over, and enough
// for several blocks, each given in pieces that straddle the blocks.
TEST(ZlibWriterTest, BothPackingsInflateToTheBytesGiven) {
    const Bytes inputs[] = {Bytes(), Bytes(1, 42), RandomBytes(65535, 1), RandomBytes(65536, 2),
                            RandomBytes(200003, 3)};
    for (const ZlibPacking packing : {ZlibPacking::Stored, ZlibPacking::Deflated}) {
        for (const Bytes& input : inputs) {
            Bytes stream;
            std::string reason;
            ZlibWriter writer(&stream, packing);
            // 200003 bytes arrive as five pieces of 40000 and one of 3. For the empty input the
            // loop never runs, so Finish alone has to produce a valid stream.
            for (size_t at = 0; at < input.size(); at += 40000) {
                ASSERT_TRUE(writer.Add(input.data() + at, std::min<size_t>(40000, input.size() - at),
                                       &reason))
                    << reason;
            }
            ASSERT_TRUE(writer.Finish(&reason)) << reason;
            Bytes inflated;
            EXPECT_EQ(InflateZlib(stream, &inflated), "") << input.size();
            EXPECT_EQ(inflated, input) << input.size();
            // A request for Deflated still counts as stored where BestZlibPacking gives Stored, so
            // the exact size is expected there as well.
            const bool stored = packing == ZlibPacking::Stored || BestZlibPacking() == ZlibPacking::Stored;
            // The division plus one means that an exactly full block is followed by an empty last
            // one: 65535 bytes give two blocks and 2 + 65535 + 10 + 4 = 65551 bytes. Empty input
            // still has one block, 11 bytes in all.
            if (stored) {
                // Two bytes of header, five per block of at most 65535, four of trailer.
                EXPECT_EQ(stream.size(), 2 + input.size() + 5 * (input.size() / 65535 + 1) + 4)
                    << input.size();
            } else if (input.size() > 1000) {
                // Tiny inputs are left out because the stream's fixed overhead outweighs any
                // saving.
                EXPECT_LT(stream.size(), input.size() / 2) << "deflate did not compress";
            }
        }
    }
}

// Steps of 31 make neighbouring bytes differ, so a palette moved by one byte would not match:
// entry 0 is (7, 38, 69).
Bytes TestPalette() {
    Bytes palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 31 + 7);
    return palette;
}

TEST(PngEncoderTest, ChunksHoldTheFrameThePaletteAndTheTransparentEntry) {
    struct Case {
        int32_t width;
        int32_t height;
        int32_t transparent;
        ZlibPacking packing;
    };
    // 300 x 250 is more than one stored block and more than one IDAT.
    const Case cases[] = {
        {1, 1, NoTransparentIndex, ZlibPacking::Deflated},
        {5, 3, 0, ZlibPacking::Deflated},
        {300, 250, 253, ZlibPacking::Stored},
        {300, 250, 255, ZlibPacking::Deflated},
    };
    const Bytes palette = TestPalette();
    for (const Case& c : cases) {
        const Bytes pixels = RandomBytes(size_t(c.width) * size_t(c.height), 9);
        Bytes png;
        std::string reason;
        ASSERT_TRUE(EncodeIndexedPng(pixels.data(), c.width, c.height, palette.data(), c.transparent,
                                     &png, &reason, c.packing))
            << reason;
        ReadBackPng read;
        ASSERT_EQ(ReadBack(png, &read), "") << c.width << " x " << c.height;
        EXPECT_EQ(read.width, uint32_t(c.width));
        EXPECT_EQ(read.height, uint32_t(c.height));
        EXPECT_EQ(read.indices, pixels);
        EXPECT_EQ(read.palette, palette);

        std::vector<std::string> order = {"IHDR", "PLTE"};
        // PNG requires tRNS after PLTE and before the first IDAT. Without a transparent entry the
        // chunk must be absent, which the comparison of the whole order checks.
        if (c.transparent != NoTransparentIndex) order.push_back("tRNS");
        // Rounds up, so a last IDAT that is only partly filled is counted too.
        const size_t idats = (read.stream.size() + PngIdatBytes - 1) / PngIdatBytes;
        order.insert(order.end(), idats, "IDAT");
        order.push_back("IEND");
        EXPECT_EQ(read.chunks, order);
        if (c.transparent != NoTransparentIndex) {
            // One byte per entry up to the transparent one: entry 0 gives the single byte 0, and
            // entry 253 gives 253 bytes of 255 and then a 0.
            Bytes alpha(size_t(c.transparent) + 1, 255);
            alpha.back() = 0;
            EXPECT_EQ(read.alpha, alpha);
        }
    }
}

// Output must depend on the arguments alone, so nothing such as a time of writing may enter the
// file.
TEST(PngEncoderTest, TheSameFrameGivesTheSameBytes) {
    const Bytes palette = TestPalette();
    const Bytes pixels = RandomBytes(64 * 48, 4);
    Bytes first, second;
    std::string reason;
    ASSERT_TRUE(EncodeIndexedPng(pixels.data(), 64, 48, palette.data(), 1, &first, &reason));
    ASSERT_TRUE(EncodeIndexedPng(pixels.data(), 64, 48, palette.data(), 1, &second, &reason));
    EXPECT_EQ(first, second);
}

TEST(PngEncoderTest, RefusesWhatAPngCannotBeAndLeavesNothing) {
    struct Case {
        int32_t width;
        int32_t height;
        int32_t transparent;
        const char* reason;
    };
    // The sides are tried at zero, below zero and one past the maximum. 256 is the first index
    // beyond the palette, and -2 shows that negative values other than NoTransparentIndex are not
    // taken to mean "none".
    const Case cases[] = {
        {0, 5, NoTransparentIndex, "cannot make a PNG of 0 \u00d7 5 pixels"},
        {5, -1, NoTransparentIndex, "cannot make a PNG of 5 \u00d7 -1 pixels"},
        {PngMaxSide + 1, 1, NoTransparentIndex, "cannot make a PNG of 65536 \u00d7 1 pixels"},
        {1, 1, 256, "palette entry 256 cannot be transparent"},
        {1, 1, -2, "palette entry -2 cannot be transparent"},
    };
    const Bytes palette = TestPalette();
    // One pixel is enough for every case because the refusal must come before any pixel is read;
    // the 65536-wide case would otherwise run past it.
    const uint8_t pixel = 0;
    for (const Case& c : cases) {
        // Starts with contents, so finding it empty afterwards proves that the encoder cleared it.
        Bytes png = {1, 2, 3};
        std::string reason;
        EXPECT_FALSE(EncodeIndexedPng(&pixel, c.width, c.height, palette.data(), c.transparent, &png,
                                      &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(png.empty());
    }
}

}  // namespace
