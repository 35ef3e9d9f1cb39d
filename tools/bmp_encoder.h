#pragma once
// The 8-bit BMP files the programs read, as bytes: a 14-byte file header, the
// 40-byte info header, a 256-entry colour table (the palette given, so image
// tools show the picture as the demo does), rows bottom row first, each padded
// to a multiple of 4 bytes, 72 dots per inch. The same bytes as the default
// data set's BMPs for the same picture and palette.

#include <cstdint>
#include <vector>

// pixels: height rows of width indices, top row first; palette: 256 entries of
// red, green, blue.
std::vector<uint8_t> EncodeBmp8(const uint8_t* pixels, int32_t width, int32_t height,
                                const uint8_t* palette);
