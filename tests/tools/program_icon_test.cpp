// The programs' icon: the ICO's directory and images read back field by
// field, from a picture small enough to check every pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/icon/program_icon.h"

namespace {

// Little-endian, low byte first. The unsigned 32-bit result lets Get32 shift the upper half by 16
// without touching a sign bit, and at() throws when the icon is too short.
uint32_t Get16(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes.at(at)) | uint32_t(bytes.at(at + 1)) << 8;
}
uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
    return Get16(bytes, at) | Get16(bytes, at + 2) << 16;
}

// 4 x 2: index 9 is the key; the others are colours 1 to 6.
constexpr uint8_t Pixels[] = {1, 2, 9, 3,
                              4, 9, 5, 6};

// Colour 3 is 30, 31, 32: the channels differ, so a swapped order shows. Values wrap from index 26
// on, but the picture uses none of those colours.
std::vector<uint8_t> Palette() {
    std::vector<uint8_t> rgb(768, 0);
    for (int i = 0; i < 256; ++i) {
        rgb[3 * size_t(i)] = uint8_t(10 * i);
        rgb[3 * size_t(i) + 1] = uint8_t(10 * i + 1);
        rgb[3 * size_t(i) + 2] = uint8_t(10 * i + 2);
    }
    return rgb;
}

TEST(ProgramIconTest, DirectoryNamesEveryImageWhereItLies) {
    const std::vector<uint8_t> palette = Palette();
    const IconPicture picture{Pixels, 4, 2, palette.data(), 9};
    std::vector<uint8_t> icon;
    std::string reason;
    ASSERT_TRUE(EncodeIcon(picture, {8, 256, 3}, &icon, &reason)) << reason;
    EXPECT_EQ(Get16(icon, 0), 0u);
    EXPECT_EQ(Get16(icon, 2), 1u);  // an icon
    ASSERT_EQ(Get16(icon, 4), 3u);
    const uint32_t sides[] = {8, 256, 3};
    // The images follow the 6-byte header and three 16-byte entries, so the first starts at byte
    // 54, and each later one where the previous ends.
    size_t expectedOffset = 6 + 3 * 16;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("side " + std::to_string(sides[i]));
        const size_t entry = 6 + 16 * i;
        // A side of 256 does not fit in a byte and is stored as 0; 8 and 3 are stored as they are.
        EXPECT_EQ(icon[entry], uint8_t(sides[i] & 0xFF));
        EXPECT_EQ(icon[entry + 1], uint8_t(sides[i] & 0xFF));
        EXPECT_EQ(Get16(icon, entry + 4), 1u);
        EXPECT_EQ(Get16(icon, entry + 6), 32u);
        const uint32_t size = Get32(icon, entry + 8);
        const uint32_t offset = Get32(icon, entry + 12);
        EXPECT_EQ(offset, expectedOffset);
        // The mask has one bit per pixel, with rows padded to 4 bytes: sides 3 and 8 take 4 bytes
        // a row, side 256 takes 32. Side 3 thus totals 40 + 36 + 12 = 88 bytes.
        const uint32_t maskRow = (sides[i] + 31) / 32 * 4;
        EXPECT_EQ(size, 40 + sides[i] * sides[i] * 4 + maskRow * sides[i]);
        EXPECT_EQ(Get32(icon, offset), 40u);
        EXPECT_EQ(Get32(icon, offset + 4), sides[i]);
        // The header's height counts the colour rows and the mask rows together.
        EXPECT_EQ(Get32(icon, offset + 8), 2 * sides[i]);
        EXPECT_EQ(Get16(icon, offset + 14), 32u);
        expectedOffset += size;
    }
    EXPECT_EQ(icon.size(), expectedOffset) << "the images end the file";
}

// At side 8 the 4 x 2 picture is 8 x 4, each pixel a 2 x 2 block, rows 2 to
// 5; the rows above and below and the key are transparent.
TEST(ProgramIconTest, PictureIsScaledCentredAndKeyedInColoursAndMask) {
    const std::vector<uint8_t> palette = Palette();
    const IconPicture picture{Pixels, 4, 2, palette.data(), 9};
    std::vector<uint8_t> icon;
    std::string reason;
    ASSERT_TRUE(EncodeIcon(picture, {8}, &icon, &reason)) << reason;
    const size_t colours = 6 + 16 + 40;
    const size_t mask = colours + 8 * 8 * 4;
    int64_t wrong = 0;
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            // Here -1 stands for transparent, whether from the margin or the key. Pixel (5, 4)
            // maps back to column 2 of row 1, which is colour 5.
            int index = -1;
            if (y >= 2 && y < 6) index = Pixels[size_t((y - 2) / 2) * 4 + size_t(x / 2)];
            if (index == 9) index = -1;
            const size_t row = size_t(7 - y);  // bottom row first
            const size_t at = colours + (row * 8 + size_t(x)) * 4;
            // The leftmost pixel is the highest bit of its byte, and a set bit means transparent.
            const bool masked = (icon[mask + row * 4 + size_t(x) / 8] & (0x80 >> (x % 8))) != 0;
            if (index < 0) {
                wrong += icon[at] != 0 || icon[at + 1] != 0 || icon[at + 2] != 0 ||
                         icon[at + 3] != 0 || !masked;
            } else {
                // Bytes are stored blue, green, red, alpha, so colour 5 reads 52, 51, 50, 255.
                wrong += icon[at] != uint8_t(10 * index + 2) || icon[at + 1] != uint8_t(10 * index + 1) ||
                         icon[at + 2] != uint8_t(10 * index) || icon[at + 3] != 255 || masked;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(ProgramIconTest, PicturesAndSidesItCannotShowAreRefused) {
    const std::vector<uint8_t> palette = Palette();
    const IconPicture picture{Pixels, 4, 2, palette.data(), 9};
    const IconPicture empty{Pixels, 0, 2, palette.data(), 9};
    struct Case {
        const IconPicture& picture;
        std::vector<int32_t> sides;
    };
    // No sides at all, a side of zero, one above 256 after a valid one, and a picture without
    // width.
    const Case cases[] = {{picture, {}}, {picture, {0}}, {picture, {32, 257}}, {empty, {32}}};
    for (const Case& c : cases) {
        // Filled beforehand, so that finding it empty proves a refusal clears the output.
        std::vector<uint8_t> icon{1, 2, 3};
        std::string reason;
        EXPECT_FALSE(EncodeIcon(c.picture, c.sides, &icon, &reason));
        EXPECT_TRUE(icon.empty());
        EXPECT_FALSE(reason.empty());
    }
}

}  // namespace
