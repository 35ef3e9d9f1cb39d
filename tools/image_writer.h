#pragma once
// Writes an 8-bit frame through its palette as an image file.

#include <cstdint>
#include <string>

#include "tools/atomic_file.h"

// The formats written, told by the name's ending (any case).
enum class ImageFormat {
    None,  // an ending not written: refused before any work
    Bmp,   // ".bmp": 8-bit, 40-byte info header, 256-entry colour table,
           // rows bottom-up padded to 4 bytes
    Png,   // ".png": RGB, 8 bits a channel
};

ImageFormat ImageFormatForName(const std::string& fileName);

// pixels: height rows of width palette indices, top row first; palette: 256
// entries of red, green, blue. file is open (AtomicFile::Open) and nothing has
// been written to it; on success it is committed, so the image is in place.
// False with the reason when it cannot be written; the target is then as it was.
bool WriteFrameImage(AtomicFile& file, ImageFormat format, const uint8_t* pixels, int32_t width,
                     int32_t height, const uint8_t* palette, std::string* reason);
