/*
 * Checks the readers of tile sets, tile maps, palettes and animation strips. Accepted files are
 * compared with the bytes they were built from, including where pixels, rows and frames lie in
 * memory, and then given back through the matching release function. Rejected ones run from
 * tables: a case names its reader, ReaderNamed finds it in the shared list, and the reason must
 * match word for word. Most expected values are file offsets, which MarkOfOffset turns into the
 * byte the builder put there.
 */
#include "assets/data_files.h"

#include "tests/assets/asset_test_support.h"

namespace {

using DataFilesTest = AssetFileTest;

const ReaderUnderTest& ReaderNamed(const std::string& name) {
    for (const ReaderUnderTest& reader : AllReaders()) {
        if (name == reader.name) {
            return reader;
        }
    }
    // A misspelt name in a case table stops the test here instead of letting it check the wrong
    // reader.
    throw std::runtime_error("no reader " + name);
}

TEST_F(DataFilesTest, TileSetOffsets) {
    // 16 x 8 tiles of 128 bytes; a longer file is read as far as announced.
    Bytes file = BuildTileSet(4, 3, 4);
    // One tile takes 2^(4 + 3) = 128 bytes, and the four tiles follow a 4-byte header.
    ASSERT_EQ(file.size(), 4u + 4 * 128);
    file.insert(file.end(), 9, 0x77);
    std::string reason;
    TileSet* tiles = LoadTileSet(Write("tile.bin", file).c_str(), &reason);
    ASSERT_NE(tiles, nullptr) << reason;
    EXPECT_EQ(tiles->widthShift, 4);
    EXPECT_EQ(tiles->heightShift, 3);
    EXPECT_EQ(tiles->count, 4);
    EXPECT_EQ(tiles->pixels, reinterpret_cast<uint8_t*>(tiles) + sizeof(TileSet));
    // Tile 2 starts 256 bytes into the pixels, which is offset 260 in the file once the header is
    // added.
    const uint8_t* tile2 = tiles->pixels + 2 * 128;
    EXPECT_EQ(tile2[0], MarkOfOffset(260));
    // Rows inside a tile are 16 bytes apart, so row 1 comes from offset 276.
    EXPECT_EQ(tile2[1 * 16], MarkOfOffset(276));
    EXPECT_EQ(Bytes(tiles->pixels, tiles->pixels + 512),
              Bytes(file.begin() + 4, file.begin() + 516));
    ReleaseTileSet(tiles);
}

TEST_F(DataFilesTest, TileMapCellsAndRows) {
    // 3 x 2 cells: (0, 0) stored as 05 00, (2, 1) at offset 14 stored as 00 01.
    // clang-format off
    const Bytes file{
        3, 0, 2, 0,                          // width 3, height 2
        0x05, 0x00, 0xFF, 0xFF, 0x34, 0x12,  // row 0
        0x00, 0x80, 0x07, 0x00, 0x00, 0x01,  // row 1
    };
    // clang-format on
    std::string reason;
    TileMap* map = LoadTileMap(Write("map.bin", file).c_str(), &reason);
    ASSERT_NE(map, nullptr) << reason;
    EXPECT_EQ(map->width, 3);
    EXPECT_EQ(map->height, 2);
    // One block holds everything: the struct, then one pointer per row, then the cells of all rows
    // without gaps.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(map->rows),
              reinterpret_cast<uint8_t*>(map) + sizeof(TileMap));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(map->rows[0]),
              reinterpret_cast<uint8_t*>(map->rows) + 2 * sizeof(int16_t*));
    EXPECT_EQ(map->rows[1], map->rows[0] + 3);
    EXPECT_EQ(map->rows[0][0], 5);
    EXPECT_EQ(map->rows[0][1], -1);
    EXPECT_EQ(map->rows[0][2], 0x1234);
    // Cells are signed and little-endian, so the stored bytes 00 80 read as -32768.
    EXPECT_EQ(map->rows[1][0], -32768);
    EXPECT_EQ(map->rows[1][1], 7);
    EXPECT_EQ(map->rows[1][2], 256);
    const CellRange range = TileMapCellRange(*map);
    EXPECT_EQ(range.smallest, -32768);
    EXPECT_EQ(range.largest, 0x1234);
    ReleaseTileMap(map);
}

TEST(TileMapCellRangeTest, LargerMapAndEmptyMap) {
    const Bytes file = BuildTileMap(37, 5);
    // Called without a reason, which this decoder lets the caller leave out.
    TileMap* map = DecodeTileMap(file.data(), file.size());
    ASSERT_NE(map, nullptr);
    for (int32_t r = 0; r < 5; ++r) {
        for (int32_t c = 0; c < 37; ++c) {
            ASSERT_EQ(map->rows[r][c], MapCell(c, r));
        }
    }
    const CellRange range = TileMapCellRange(*map);
    // The test cells have their smallest value in the first corner and their largest in the last,
    // so the scan has to cover the whole map.
    EXPECT_EQ(range.smallest, MapCell(0, 0));
    EXPECT_EQ(range.largest, MapCell(36, 4));
    ReleaseTileMap(map);

    // Made by hand, because the reader rejects a map with a width or height of 0.
    const TileMap empty{0, 0, nullptr};
    const CellRange none = TileMapCellRange(empty);
    // With no cells the range comes back inverted, smallest above largest, which no map with cells
    // can give.
    EXPECT_EQ(none.smallest, INT16_MAX);
    EXPECT_EQ(none.largest, INT16_MIN);
}

TEST_F(DataFilesTest, PaletteEntries) {
    Bytes file = BuildPalette();
    // Bytes 765 to 767 are entry 255, the last one; three different values show that their order
    // is kept.
    file[765] = 0xA1;
    file[766] = 0xB2;
    file[767] = 0xC3;
    file.push_back(0x99);  // read as far as announced
    std::string reason;
    uint8_t* palette = LoadPalette(Write("palette.bin", file).c_str(), &reason);
    ASSERT_NE(palette, nullptr) << reason;
    EXPECT_EQ(Bytes(palette, palette + 768), Bytes(file.begin(), file.begin() + 768));
    EXPECT_EQ(palette[3 * 255 + 0], 0xA1);
    EXPECT_EQ(palette[3 * 255 + 1], 0xB2);
    EXPECT_EQ(palette[3 * 255 + 2], 0xC3);
    ReleasePalette(palette);
}

TEST_F(DataFilesTest, AnimationFrames) {
    const Bytes file = BuildAnimationStrip();
    std::string reason;
    AnimationStrip* strip = LoadAnimationStrip(Write("rimbo.bin", file).c_str(), &reason);
    ASSERT_NE(strip, nullptr) << reason;
    for (int f = 0; f < AnimationFrames; ++f) {
        ASSERT_EQ(Bytes(strip->frames[f], strip->frames[f] + AnimationFrameBytes),
                  Bytes(file.begin() + f * 3162, file.begin() + (f + 1) * 3162))
            << "frame " << f;
    }
    // A frame is 3162 bytes, or 62 rows of 51, so frame 9 begins at offset 28458 and its last row
    // 61 * 51 = 3111 bytes later.
    EXPECT_EQ(strip->frames[9][0], MarkOfOffset(9 * 3162));
    EXPECT_EQ(strip->frames[9][61 * 51], MarkOfOffset(9 * 3162 + 61 * 51));
    // Frames are blocks of their own: a caller may give some back early.
    ReleaseAnimationFrame(strip->frames[3]);
    // Cleared because the frame has already been given back and the strip's own release must not
    // meet the old pointer.
    strip->frames[3] = nullptr;
    ReleaseAnimationStrip(strip);
}

// Every length short of the whole file is rejected, from memory; the lengths
// at the boundaries from files as well.
TEST_F(DataFilesTest, RejectsEveryTruncation) {
    struct Case {
        const char* reader;
        Bytes whole;
        // Bytes the reader asks for first. Palette and strip have no separate header, so for them
        // this is the whole file.
        size_t headerBytes;
    };
    const std::vector<Case> cases{
        {"LoadTileSet", BuildTileSet(1, 2, 3), 4},
        {"LoadTileMap", BuildTileMap(3, 2), 4},
        {"LoadPalette", BuildPalette(), 768},
        {"LoadAnimationStrip", BuildAnimationStrip(), 31620},
    };
    for (const Case& c : cases) {
        const ReaderUnderTest& reader = ReaderNamed(c.reader);
        std::string reason;
        // The uncut file has to decode first; otherwise the rejections below would prove nothing
        // about the cut.
        ASSERT_TRUE(reader.decode(c.whole.data(), c.whole.size(), &reason))
            << c.reader << ": " << reason;
        const size_t whole = c.whole.size();
        auto expectedFor = [&](size_t length) {
            // The full size is known only after the header: a tile set of 3 tiles of 8 bytes
            // reports "3 of 4" at length 3, but "4 of 28" at length 4.
            const size_t needed = length < c.headerBytes ? c.headerBytes : whole;
            return "file ends after " + std::to_string(length) + " of " + std::to_string(needed) +
                   " bytes";
        };
        for (size_t length = 0; length < whole; ++length) {
            const Bytes cut(c.whole.begin(), c.whole.begin() + length);
            std::string why;
            EXPECT_FALSE(reader.decode(cut.data(), cut.size(), &why))
                << c.reader << " length " << length;
            ASSERT_EQ(why, expectedFor(length)) << c.reader;
        }
        for (size_t length : {size_t{0}, size_t{1}, c.headerBytes - 1, c.headerBytes, whole - 1}) {
            // Where the header is the whole file, headerBytes is no truncation and is skipped.
            if (length >= whole) {
                continue;
            }
            SCOPED_TRACE(std::string(c.reader) + " length " + std::to_string(length));
            const Bytes cut(c.whole.begin(), c.whole.begin() + length);
            ExpectRejected(reader, Write("cut.bin", cut), cut, expectedFor(length));
        }
    }
}

// The four bytes that open a tile set: two shifts of one byte each, then the 16-bit count, which
// the reader takes as signed, so 0xFFFF arrives as -1.
Bytes Header(uint8_t a, uint8_t b, uint16_t c) {
    Bytes header{a, b};
    PutU16(header, c);
    return header;
}

Bytes MapHeader(int16_t width, int16_t height) {
    Bytes header;
    // The cast keeps the bit pattern, so -1 is stored as FF FF and reaches the reader as a
    // negative width.
    PutU16(header, static_cast<uint16_t>(width));
    PutU16(header, static_cast<uint16_t>(height));
    return header;
}

// Sizes and counts outside the limits, and headers that announce far more
// than the 4 bytes the file holds.
TEST_F(DataFilesTest, RejectsHeadersOutsideTheLimits) {
    const std::string limit = " bytes of tiles is not below 2^31, the limit of 32-bit offsets";
    struct Case {
        const char* reader;
        Bytes file;
        std::string expected;
    };
    // The cases sit on both sides of the limit. 1 x 2^(16 + 15) is exactly 2^31 and refused, while
    // 1 x 2^30 passes and fails only for want of 1073741828 bytes. Shifts of 255 + 255 have to be
    // refused before anything is shifted by that much. The largest map, 32767 x 32767 cells of 2
    // bytes plus 4, comes to 2147352582 and still stays below 2^31.
    const std::vector<Case> cases{
        {"LoadTileSet", Header(4, 3, 0), "tile count 0 is not positive"},
        {"LoadTileSet", Header(4, 3, 0xFFFF), "tile count -1 is not positive"},
        {"LoadTileSet", Header(4, 3, 0x8000), "tile count -32768 is not positive"},
        {"LoadTileSet", Header(16, 15, 1), "count 1 x 2^(widthShift 16 + heightShift 15)" + limit},
        {"LoadTileSet", Header(30, 0, 2), "count 2 x 2^(widthShift 30 + heightShift 0)" + limit},
        {"LoadTileSet", Header(255, 255, 1),
         "count 1 x 2^(widthShift 255 + heightShift 255)" + limit},
        {"LoadTileSet", Header(16, 0, 32767), "file ends after 4 of 2147418116 bytes"},
        {"LoadTileSet", Header(30, 0, 1), "file ends after 4 of 1073741828 bytes"},
        {"LoadTileMap", MapHeader(0, 5), "map width 0 is not positive"},
        {"LoadTileMap", MapHeader(-1, 5), "map width -1 is not positive"},
        {"LoadTileMap", MapHeader(5, 0), "map height 0 is not positive"},
        {"LoadTileMap", MapHeader(5, -32768), "map height -32768 is not positive"},
        {"LoadTileMap", MapHeader(32767, 32767), "file ends after 4 of 2147352582 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ExpectRejected(ReaderNamed(c.reader), Write("header.bin", c.file), c.file, c.expected);
    }
}

}  // namespace
