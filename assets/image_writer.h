#pragma once
// Writes an 8-bit frame with its palette as a still image, PNG or BMP, whole
// or not at all (assets/atomic_file.h): the tool's renders and the programs'
// saved frames, on every build. Animations (GIF) are the GIF writer's.

#include <cstdint>
#include <string>

#include "assets/atomic_file.h"
#include "assets/image_format.h"

// Whether an existing file of the target's name is replaced, or kept and the
// write refused.
enum class ExistingFile { Replace, Keep };

// pixels: height rows of width palette indices, top row first; palette: 256
// entries of red, green, blue. file is open (AtomicFile::Open, so a caller
// learns of a bad directory before the work) and nothing has been written to
// it; on success the image has the target's name. False with the reason,
// `cannot write "NAME": ...` (for a format other than PNG or BMP, "the name
// ends in neither .png nor .bmp"), and the target as it was; *alreadyThere (when
// given) says a kept file had the name.
bool WriteFrameImage(AtomicFile& file, ImageFormat format, const uint8_t* pixels, int32_t width,
                     int32_t height, const uint8_t* palette, ExistingFile existing,
                     std::string* reason, bool* alreadyThere = nullptr);

// The same, opening fileName's temporary first; the format is the name's.
bool WriteFrameImage(const std::string& fileName, const uint8_t* pixels, int32_t width,
                     int32_t height, const uint8_t* palette, ExistingFile existing,
                     std::string* reason, bool* alreadyThere = nullptr);
