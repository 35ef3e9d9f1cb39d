#pragma once
// Which image format a file's name asks for: the one table of endings that
// every writer of frames consults (the programs' saved frames, the tool's
// renders).

#include <string>

enum class ImageFormat {
    None,  // an ending not written: refused before any work
    Png,   // 8-bit indexed, the 256-entry palette (assets/png_encoder.h)
    Bmp,   // 8-bit, 40-byte info header, 256-entry colour table, rows
           // bottom-up padded to 4 bytes (assets/bmp_encoder.h)
    Gif,   // an animation of one or more frames (assets/gif_writer.h, where
           // the build has giflib)
};

struct ImageFormatEnding {
    const char* ending;  // lower case; names match in any case
    ImageFormat format;
};

constexpr ImageFormatEnding ImageFormatEndings[] = {
    {".png", ImageFormat::Png},
    {".bmp", ImageFormat::Bmp},
    {".gif", ImageFormat::Gif},
};

// The format of the table's ending that fileName has, else None.
ImageFormat ImageFormatForName(const std::string& fileName);
