#include "assets/image_writer.h"

#include <cstring>
#include <vector>

#include "assets/png_image.h"

namespace {

constexpr int32_t BmpFileHeaderBytes = 14;
constexpr int32_t BmpInfoHeaderBytes = 40;
constexpr int32_t BmpColourEntries = 256;
constexpr int32_t BmpPixelsOffset = BmpFileHeaderBytes + BmpInfoHeaderBytes + 4 * BmpColourEntries;
constexpr int32_t PixelsPerMetre = 2835;  // 72 dots per inch

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

bool EndsWith(const std::string& name, const char* ending) {
    const size_t length = std::strlen(ending);
    if (name.size() < length) return false;
    std::string tail = name.substr(name.size() - length);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ending;
}

std::string CannotWrite(const std::string& fileName, const std::string& why) {
    return "cannot write \"" + fileName + "\": " + why;
}

// The headers and colour table are built in memory, the rows go out one at a
// time: a frame of 32767 x 32767 needs no second gigabyte to be written.
bool WriteBmp(AtomicFile& file, const uint8_t* pixels, int32_t width, int32_t height,
              const uint8_t* palette, std::string* reason) {
    const uint32_t rowBytes = (static_cast<uint32_t>(width) + 3u) & ~3u;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    std::vector<uint8_t> out;
    out.reserve(BmpPixelsOffset);
    out.push_back('B');
    out.push_back('M');
    Put32(out, BmpPixelsOffset + imageBytes);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, BmpPixelsOffset);
    Put32(out, BmpInfoHeaderBytes);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));  // positive: bottom row first
    Put16(out, 1);                              // planes
    Put16(out, 8);                              // bits per pixel
    Put32(out, 0);                              // BI_RGB
    Put32(out, imageBytes);
    Put32(out, PixelsPerMetre);
    Put32(out, PixelsPerMetre);
    Put32(out, BmpColourEntries);
    Put32(out, 0);
    for (int32_t i = 0; i < BmpColourEntries; ++i) {
        out.push_back(palette[3 * i + 2]);
        out.push_back(palette[3 * i + 1]);
        out.push_back(palette[3 * i]);
        out.push_back(0);
    }
    std::vector<uint8_t> row(rowBytes, 0);  // the padding stays 0

    bool written = file.Write(out.data(), out.size(), reason);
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
    if (!EncodeIndexedPng(pixels, width, height, palette, NoTransparentIndex, &bytes, &why)) {
        *reason = CannotWrite(file.Target(), why);
        return false;
    }
    return file.Write(bytes.data(), bytes.size(), reason);
}

}  // namespace

ImageFormat ImageFormatForName(const std::string& fileName) {
    if (EndsWith(fileName, ".png")) return ImageFormat::Png;
    if (EndsWith(fileName, ".bmp")) return ImageFormat::Bmp;
    return ImageFormat::None;
}

bool WriteFrameImage(AtomicFile& file, ImageFormat format, const uint8_t* pixels, int32_t width,
                     int32_t height, const uint8_t* palette, ExistingFile existing,
                     std::string* reason, bool* alreadyThere) {
    if (alreadyThere) *alreadyThere = false;
    if (format == ImageFormat::None) {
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
    return existing == ExistingFile::Replace ? file.Commit(reason)
                                             : file.CommitIfAbsent(reason, alreadyThere);
}

bool WriteFrameImage(const std::string& fileName, const uint8_t* pixels, int32_t width,
                     int32_t height, const uint8_t* palette, ExistingFile existing,
                     std::string* reason, bool* alreadyThere) {
    if (alreadyThere) *alreadyThere = false;
    AtomicFile file;
    if (!file.Open(fileName, reason)) return false;
    return WriteFrameImage(file, ImageFormatForName(fileName), pixels, width, height, palette,
                           existing, reason, alreadyThere);
}
