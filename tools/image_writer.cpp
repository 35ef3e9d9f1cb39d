#include "tools/image_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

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

bool EndsWithPng(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ending = name.substr(name.size() - 4);
    for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ending == ".png";
}

std::string CannotWrite(const std::string& fileName, const std::string& why) {
    return "cannot write \"" + fileName + "\": " + why;
}

// The headers and colour table are built in memory, the rows go out one at a
// time: a frame of 32767 x 32767 needs no second gigabyte to be written.
bool WriteBmp(const std::string& fileName, const uint8_t* pixels, int32_t width, int32_t height,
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

    FILE* file = std::fopen(fileName.c_str(), "wb");
    if (file == nullptr) {
        *reason = CannotWrite(fileName, std::strerror(errno));
        return false;
    }
    bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    for (int32_t y = height - 1; y >= 0 && written; --y) {
        std::memcpy(row.data(), pixels + static_cast<size_t>(y) * static_cast<size_t>(width),
                    static_cast<size_t>(width));
        written = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        *reason = CannotWrite(fileName, std::strerror(written ? errno : writeError));
        return false;
    }
    return true;
}

bool WritePng(const std::string& fileName, const uint8_t* pixels, int32_t width, int32_t height,
              const uint8_t* palette, std::string* reason) {
    std::vector<uint8_t> rgbRow(static_cast<size_t>(width) * 3);
    FILE* file = std::fopen(fileName.c_str(), "wb");
    if (file == nullptr) {
        *reason = CannotWrite(fileName, std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        *reason = CannotWrite(fileName, "out of memory");
        return false;
    }
    // libpng reports its errors by jumping back here; nothing made after this
    // point needs a destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        *reason = CannotWrite(fileName, "the PNG could not be written");
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x)
            std::memcpy(&rgbRow[3 * static_cast<size_t>(x)], palette + 3 * row[x], 3);
        png_write_row(png, rgbRow.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) {
        *reason = CannotWrite(fileName, std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

bool WriteFrameImage(const std::string& fileName, const uint8_t* pixels, int32_t width,
                     int32_t height, const uint8_t* palette, std::string* reason) {
    if (EndsWithPng(fileName)) return WritePng(fileName, pixels, width, height, palette, reason);
    return WriteBmp(fileName, pixels, width, height, palette, reason);
}
