/*
 * Turns a frame into PNG or BMP bytes and puts them in an AtomicFile. The overload taking a name
 * opens the file and hands over to the other, which picks the encoder and then either commits or
 * discards. A PNG is built whole in memory before it is written.
 */
#include "assets/image_writer.h"

#include <cstring>
#include <vector>

#include "assets/bmp_encoder.h"
#include "assets/png_encoder.h"

namespace {

std::string CannotWrite(const std::string& fileName, const std::string& why) {
    return "cannot write \"" + fileName + "\": " + why;
}

// The headers and colour table are built in memory, the rows go out one at a
// time: a frame of 32767 x 32767 needs no second gigabyte to be written.
bool WriteBmp(AtomicFile& file, const uint8_t* pixels, int32_t width, int32_t height,
              const uint8_t* palette, std::string* reason) {
    const std::vector<uint8_t> headers = EncodeBmp8Headers(width, height, palette);
    std::vector<uint8_t> row(Bmp8RowBytes(width), 0);  // the padding stays 0
    bool written = file.Write(headers.data(), headers.size(), reason);
    // BMP stores the bottom row first: with height 3 the rows go out as 2, 1, 0. y is signed so
    // that the loop can end at -1.
    for (int32_t y = height - 1; y >= 0 && written; --y) {
        std::memcpy(row.data(), pixels + static_cast<size_t>(y) * static_cast<size_t>(width),
                    static_cast<size_t>(width));
        written = file.Write(row.data(), row.size(), reason);
    }
    return written;
}

bool WritePng(AtomicFile& file, const uint8_t* pixels, int32_t width, int32_t height,
              const uint8_t* palette, std::string* reason) {
    std::vector<uint8_t> bytes;
    std::string why;
    // The encoder's reason does not name the file, so it is wrapped here, while the reasons from
    // file.Write are passed on as they are.
    if (!EncodeIndexedPng(pixels, width, height, palette, NoTransparentIndex, &bytes, &why)) {
        *reason = CannotWrite(file.Target(), why);
        return false;
    }
    return file.Write(bytes.data(), bytes.size(), reason);
}

}  // namespace

bool WriteFrameImage(AtomicFile& file, ImageFormat format, const uint8_t* pixels, int32_t width,
                     int32_t height, const uint8_t* palette, ExistingFile existing,
                     std::string* reason, bool* alreadyThere) {
    if (alreadyThere) *alreadyThere = false;
    // Gif and None both end here, before any encoding.
    if (format != ImageFormat::Png && format != ImageFormat::Bmp) {
        *reason = CannotWrite(file.Target(), "the name ends in neither .png nor .bmp");
        file.Discard();
        return false;
    }
    const bool written = format == ImageFormat::Png
                             ? WritePng(file, pixels, width, height, palette, reason)
                             : WriteBmp(file, pixels, width, height, palette, reason);
    if (!written) {
        file.Discard();
        return false;
    }
    // Only CommitIfAbsent can report a name already taken; with Replace, *alreadyThere stays
    // false.
    return existing == ExistingFile::Replace ? file.Commit(reason)
                                             : file.CommitIfAbsent(reason, alreadyThere);
}

bool WriteFrameImage(const std::string& fileName, const uint8_t* pixels, int32_t width,
                     int32_t height, const uint8_t* palette, ExistingFile existing,
                     std::string* reason, bool* alreadyThere) {
    // Set here as well, because a failed Open returns before the other overload can clear it.
    if (alreadyThere) *alreadyThere = false;
    AtomicFile file;
    if (!file.Open(fileName, reason)) return false;
    return WriteFrameImage(file, ImageFormatForName(fileName), pixels, width, height, palette,
                           existing, reason, alreadyThere);
}
