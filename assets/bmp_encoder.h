#pragma once
// The 8-bit BMP files the programs read and the tool writes, as bytes: a
// 14-byte file header, the 40-byte info header, a 256-entry colour table (the
// palette given, so image tools show the picture as the demo does), rows
// bottom row first, each padded to a multiple of 4 bytes, 72 dots per inch.

#include <cstdint>
#include <vector>

// Each row of the pixel array takes this many bytes (the width rounded up to 4).
uint32_t Bmp8RowBytes(int32_t width);

// Everything before the pixel array: the two headers and the colour table.
// palette: 256 entries of red, green, blue.
std::vector<uint8_t> EncodeBmp8Headers(int32_t width, int32_t height, const uint8_t* palette);

// The whole file. pixels: height rows of width indices, top row first.
std::vector<uint8_t> EncodeBmp8(const uint8_t* pixels, int32_t width, int32_t height,
                                const uint8_t* palette);
