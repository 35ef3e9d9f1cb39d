#pragma once
// The project's PNG writer, on every build: an 8-bit frame as an indexed PNG,
// in memory, byte for byte as laid out here.
//
//   signature  89 50 4E 47 0D 0A 1A 0A
//   IHDR       width, height (big-endian 32 bits), bit depth 8, colour type 3
//              (palette), compression 0, filter 0, interlace 0
//   PLTE       the 256 entries given, red, green, blue
//   tRNS       only when an entry is transparent: alpha 255 for the entries
//              before it, 0 for it (entries after it are opaque by default)
//   IDAT       the zlib stream (assets/zlib_stream.h) of the rows, each row
//              its filter byte 0 (none) and its indices, split into chunks
//              of at most PngIdatBytes
//   IEND
//
// Each chunk is its length, its type, its data and the CRC-32 of type and
// data (assets/checksums.h). The bytes depend only on the arguments and the
// packing (no time or text chunks).

#include <cstdint>
#include <string>
#include <vector>

#include "assets/zlib_stream.h"

// The largest side written, and read (assets/png_decoder.h).
constexpr int32_t PngMaxSide = 65535;

constexpr size_t PngIdatBytes = 65536;

// No tRNS chunk when transparentIndex is NoTransparentIndex.
constexpr int32_t NoTransparentIndex = -1;

// pixels: height rows of width indices, top row first; palette: 256 entries
// of red, green, blue; transparentIndex: 0 to 255, or NoTransparentIndex.
// False with the reason when the sides are outside 1 to PngMaxSide or zlib
// fails; *out is then empty.
bool EncodeIndexedPng(const uint8_t* pixels, int32_t width, int32_t height,
                      const uint8_t* palette, int32_t transparentIndex,
                      std::vector<uint8_t>* out, std::string* reason,
                      ZlibPacking packing = BestZlibPacking());
