#pragma once
// The writers of tile.bin and map.bin, the inverse of their readers
// (assets/data_files.h): what a writer makes, the reader reads back as it was
// given. Every field is little-endian:
//   tile.bin  uint8 widthShift, uint8 heightShift, int16 count, then count
//             tiles of 2^widthShift x 2^heightShift bytes, each line by line
//   map.bin   int16 width, int16 height, then width x height int16 cells,
//             top row first

#include <cstdint>
#include <vector>

// pixels holds count << (widthShift + heightShift) bytes.
std::vector<uint8_t> EncodeTileSet(uint8_t widthShift, uint8_t heightShift, int16_t count,
                                   const uint8_t* pixels);

// cells holds width x height tile indices, row by row.
std::vector<uint8_t> EncodeTileMap(int16_t width, int16_t height, const int16_t* cells);
