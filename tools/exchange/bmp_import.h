#pragma once
// The import's reader of BMP files in every form image tools write:
// uncompressed 1-, 4-, 8-, 24- and 32-bit, RLE8 and RLE4, with the 12-byte
// core header or any info header of 40 bytes or more, rows stored bottom up
// or (uncompressed) top down. The programs' own reader (assets/bitmap8.h)
// keeps its 8-bit subset; this one serves users' pictures only.
//
// The result has the PNG decoder's two forms:
// - 1, 4 and 8 bits: indexed, the colour table padded with black to 2^bits
//   entries, so that every pixel names an entry; tableEntries receives how
//   many the file really has (the picture's own palette);
// - 24 and 32 bits: colour. 32-bit alpha comes from the alpha mask of
//   BI_BITFIELDS, or from the fourth byte of BI_RGB unless that byte is 0
//   everywhere (writers that leave it unused); without either, opaque.
// Pixels that an RLE stream skips (with a delta or an early end of line or
// of bitmap) are entry 0, as Windows draws them.
//
// Sizes are checked before the pixels are allocated: the PNG decoder's limits
// (PngMaxSide each way, PngMaxPixels), uncompressed rows that the file holds,
// and for RLE no more pixels than its bytes can encode (a run of two bytes
// gives at most 255 pixels). Refused, with the reason and, for a malformed
// RLE stream, the byte offset and pixel of the fault:
// "RLE8 data at byte 1140: a run of 12 pixels passes the end of row 3 (width 10)".

#include <cstddef>
#include <cstdint>
#include <string>

#include "assets/png_decoder.h"

bool DecodeUserBmp(const uint8_t* bytes, size_t size, DecodedPng* out, int32_t* tableEntries,
                   std::string* reason);
