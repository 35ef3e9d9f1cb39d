#pragma once
// The reader of 8-bit BMP files.

#include <cstddef>
#include <cstdint>
#include <string>

// One heap block: this header, the 768-byte palette area, then the pixels.
struct Bitmap8 {
    int32_t width;
    int32_t height;
    uint8_t* palette;  // 256 entries of red, green, blue; entries the file lacks are 0
    uint8_t* pixels;   // width x height, row 0 the top row, no padding
};

// Yields the bitmap, or null when the file cannot be used; then, if reason is
// given, it receives why, in words the programs print after the file's name
// (for example "file ends after 1204 of 38404 bytes").
Bitmap8* LoadBitmap8(const char* fileName, std::string* reason = nullptr);

// The same from bytes in memory (importers, fuzzing): the same checks and the
// same reasons, less those of opening a file.
Bitmap8* DecodeBitmap8(const uint8_t* bytes, size_t size, std::string* reason = nullptr);

// Files are read as the common 8-bit subset and a little beyond it:
// - accepted: info headers longer than 40 bytes (the colour table follows the
//   biSize bytes of the header), a negative biHeight (rows stored top row
//   first; the bitmap's height is then the number of rows), a width or height
//   of 0 (a bitmap without pixels), pixel indices beyond the file's own colour
//   table, a last row without its padding, bytes between the colour table and
//   bfOffBits, more than 256 colour-table entries (the first 256 are kept);
// - rejected: no "BM" signature, biSize below 40, biBitCount other than 8,
//   biCompression other than 0 (BI_RGB), a width or a row count above
//   Bitmap8MaxSide, a negative biWidth, a bfOffBits inside the headers or the
//   colour table or beyond the end of the file, and a file that ends before
//   the headers, the colour table or the pixel rows it announces.
constexpr int32_t Bitmap8MaxSide = 32767;

void ReleaseBitmap8(Bitmap8* bitmap);  // null is allowed
