#pragma once
// Writes an 8-bit frame through its palette as an image file.

#include <cstdint>
#include <string>

// pixels: height rows of width palette indices, top row first; palette: 256
// entries of red, green, blue. A name ending in ".png" (any case) gets an RGB
// PNG, any other an 8-bit BMP (40-byte info header, 256-entry colour table,
// rows bottom-up padded to 4 bytes). False with the reason when the file
// cannot be written.
bool WriteFrameImage(const std::string& fileName, const uint8_t* pixels, int32_t width,
                     int32_t height, const uint8_t* palette, std::string* reason);
