#include "assets/data_file_writers.h"

#include <gtest/gtest.h>

#include "assets/data_files.h"
#include "tests/assets/asset_file_builders.h"

namespace {

// The byte layout, field by field: signed values little-endian, in two bytes.
TEST(DataFileWritersTest, WriteTheLayoutTheReadersRead) {
    const int16_t cells[] = {5, -1, 0x1234, -32768, 7, 256};
    // clang-format off
    EXPECT_EQ(EncodeTileMap(3, 2, cells), (Bytes{
        3, 0, 2, 0,
        0x05, 0x00, 0xFF, 0xFF, 0x34, 0x12,
        0x00, 0x80, 0x07, 0x00, 0x00, 0x01,
    }));
    // clang-format on
    const uint8_t pixels[] = {1, 2, 3, 4};
    EXPECT_EQ(EncodeTileSet(1, 0, 2, pixels), (Bytes{1, 0, 2, 0, 1, 2, 3, 4}));
    // A count above 255 uses both bytes of the field.
    const Bytes many(258, 9);
    const Bytes file = EncodeTileSet(0, 0, 258, many.data());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0, 0, 0x02, 0x01}));
    EXPECT_EQ(file.size(), 4u + 258);
}

// The writers agree with the readers' own test files, built independently,
// and what they write reads back as it was given.
TEST(DataFileWritersTest, RoundTripThroughTheReaders) {
    const Bytes built = BuildTileSet(4, 3, 4);
    const Bytes tileBin = EncodeTileSet(4, 3, 4, built.data() + 4);
    EXPECT_EQ(tileBin, built);
    std::string reason;
    TileSet* tiles = DecodeTileSet(tileBin.data(), tileBin.size(), &reason);
    ASSERT_NE(tiles, nullptr) << reason;
    EXPECT_EQ(tiles->count, 4);
    EXPECT_EQ(Bytes(tiles->pixels, tiles->pixels + 4 * 128), Bytes(built.begin() + 4, built.end()));
    ReleaseTileSet(tiles);

    std::vector<int16_t> cells;
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 9; ++c) cells.push_back(MapCell(c, r));
    }
    const Bytes mapBin = EncodeTileMap(9, 4, cells.data());
    EXPECT_EQ(mapBin, BuildTileMap(9, 4));
    TileMap* map = DecodeTileMap(mapBin.data(), mapBin.size(), &reason);
    ASSERT_NE(map, nullptr) << reason;
    ASSERT_EQ(map->width, 9);
    ASSERT_EQ(map->height, 4);
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 9; ++c) EXPECT_EQ(map->rows[r][c], MapCell(c, r)) << c << ", " << r;
    }
    ReleaseTileMap(map);
}

}  // namespace
