#include "tools/image_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/atomic_file.h"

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

// What libpng writes goes through the atomic file, and its errors and warnings
// land here instead of on standard error, so the caller's one line carries them.
struct PngSink {
    AtomicFile* file;
    std::string writeFailure;  // ours, with the cause, when a write failed
    std::string error;         // libpng's own
};

[[noreturn]] void KeepPngError(png_structp png, png_const_charp message) {
    static_cast<PngSink*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

// A warning does not stop the write, and the tool's line is for failures.
void DropPngWarning(png_structp, png_const_charp) {}

void WritePngBytes(png_structp png, png_bytep bytes, size_t size) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (!sink->file->Write(bytes, size, &sink->writeFailure)) png_error(png, "write error");
}

void FlushNothing(png_structp) {}  // Finish flushes and syncs once at the end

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
    std::vector<uint8_t> rgbRow(static_cast<size_t>(width) * 3);
    PngSink sink{&file, std::string(), std::string()};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, KeepPngError, DropPngWarning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *reason = CannotWrite(file.Target(), "out of memory");
        return false;
    }
    // libpng reports its errors by jumping back here; nothing made after this
    // point needs a destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *reason = !sink.writeFailure.empty()
                      ? sink.writeFailure
                      : CannotWrite(file.Target(), "libpng: " + sink.error);
        return false;
    }
    png_set_write_fn(png, &sink, WritePngBytes, FlushNothing);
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
    return true;
}

}  // namespace

ImageFormat ImageFormatForName(const std::string& fileName) {
    if (EndsWith(fileName, ".png")) return ImageFormat::Png;
    if (EndsWith(fileName, ".bmp")) return ImageFormat::Bmp;
    return ImageFormat::None;
}

bool WriteFrameImage(AtomicFile& file, ImageFormat format, const uint8_t* pixels, int32_t width,
                     int32_t height, const uint8_t* palette, std::string* reason) {
    const bool written = format == ImageFormat::Png
                             ? WritePng(file, pixels, width, height, palette, reason)
                             : WriteBmp(file, pixels, width, height, palette, reason);
    return written && file.Commit(reason);
}
