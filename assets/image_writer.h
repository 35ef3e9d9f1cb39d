#pragma once
// Writes an 8-bit frame with its palette as an image file, whole or not at
// all: the image goes to a temporary file beside the target, which takes the
// target's name only once complete, so a failed write leaves no part of a file
// and never harms one that was there.

#include <cstdint>
#include <string>

// Whether an existing file of the target's name is replaced or kept (and the
// write refused).
enum class ExistingFile { Replace, Keep };

// pixels: height rows of width palette indices, top row first; palette: 256
// entries of red, green, blue. A name ending in ".png" (any case) gets an
// 8-bit indexed PNG with the 256-entry palette, any other an 8-bit BMP (40-byte
// info header, 256-entry colour table, rows bottom-up padded to 4 bytes).
// False with the reason, `cannot write "NAME": ...`, when the file cannot be
// written; *alreadyThere (when given) is set when it was refused because a
// kept file has the name.
bool WriteFrameImage(const std::string& fileName, const uint8_t* pixels, int32_t width,
                     int32_t height, const uint8_t* palette, ExistingFile existing,
                     std::string* reason, bool* alreadyThere = nullptr);
