#include "assets/image_writer.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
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

// The BMP's bytes, written in one go.
bool WriteBmp(FILE* file, const uint8_t* pixels, int32_t width, int32_t height,
              const uint8_t* palette) {
    const uint32_t rowBytes = (static_cast<uint32_t>(width) + 3u) & ~3u;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    std::vector<uint8_t> out;
    out.reserve(BmpPixelsOffset + imageBytes);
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
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        out.insert(out.end(), row, row + width);
        out.resize(out.size() + (rowBytes - static_cast<uint32_t>(width)), 0);
    }
    return std::fwrite(out.data(), 1, out.size(), file) == out.size();
}

// An 8-bit indexed PNG: the indices as they are, the palette as its PLTE.
bool WritePng(FILE* file, const uint8_t* pixels, int32_t width, int32_t height,
              const uint8_t* palette) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_color colours[BmpColourEntries];
    for (int32_t i = 0; i < BmpColourEntries; ++i) {
        colours[i] = png_color{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    }
    // libpng reports its errors by jumping back here; nothing made after this
    // point needs a destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, BmpColourEntries);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        // libpng takes rows as non-const but only reads them.
        png_write_row(png, const_cast<uint8_t*>(pixels) + static_cast<size_t>(y) *
                                                              static_cast<size_t>(width));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WriteFrameImage(const std::string& fileName, const uint8_t* pixels, int32_t width,
                     int32_t height, const uint8_t* palette, ExistingFile existing,
                     std::string* reason, bool* alreadyThere) {
    if (alreadyThere) *alreadyThere = false;
    std::string temporary = fileName + ".XXXXXX";
    const int descriptor = mkstemp(&temporary[0]);
    if (descriptor < 0) {
        *reason = CannotWrite(fileName, std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; an image gets what the umask allows.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        *reason = CannotWrite(fileName, std::strerror(errno));
        close(descriptor);
        unlink(temporary.c_str());
        return false;
    }
    errno = 0;
    const bool written = EndsWithPng(fileName) ? WritePng(file, pixels, width, height, palette)
                                               : WriteBmp(file, pixels, width, height, palette);
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        const int error = !written ? writeError : errno;
        *reason = CannotWrite(fileName,
                              error != 0 ? std::strerror(error) : "the image could not be encoded");
        unlink(temporary.c_str());
        return false;
    }
    // A link fails on a name that exists; a rename replaces it in one step.
    const bool named = existing == ExistingFile::Replace
                           ? std::rename(temporary.c_str(), fileName.c_str()) == 0
                           : link(temporary.c_str(), fileName.c_str()) == 0;
    const int nameError = errno;
    if (!named || existing == ExistingFile::Keep) unlink(temporary.c_str());
    if (!named) {
        if (alreadyThere) *alreadyThere = nameError == EEXIST;
        *reason = CannotWrite(fileName, std::strerror(nameError));
        return false;
    }
    return true;
}
