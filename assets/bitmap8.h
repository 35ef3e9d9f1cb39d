#pragma once
// The reader of 8-bit BMP files.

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

void ReleaseBitmap8(Bitmap8* bitmap);
