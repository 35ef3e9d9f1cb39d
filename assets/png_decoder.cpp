#include "assets/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

namespace {

// The most a deflate stream inflates: 1032 bytes out for one byte in, plus
// room for the headers of a tiny file.
constexpr int64_t InflateRatio = 1032;
constexpr int64_t InflateSlack = 65536;

// Ancillary chunks (text, ICC profiles) larger than this are libpng errors.
constexpr png_alloc_size_t ChunkLimit = 8 << 20;

// libpng reports through these: the message is kept, then libpng jumps back
// to the setjmp of the call in progress. libpng checks the header with
// warnings that say what is wrong and then fails with "Invalid IHDR data", so
// that error takes the last warning along; other warnings are dropped.
struct PngErrors {
    std::string message;
    std::string warning;
};

void KeepError(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    errors->message = message;
    if (errors->message == "Invalid IHDR data" && !errors->warning.empty()) {
        errors->message += " (" + errors->warning + ")";
    }
    png_longjmp(png, 1);
}

void KeepWarning(png_structp png, png_const_charp message) {
    static_cast<PngErrors*>(png_get_error_ptr(png))->warning = message;
}

struct MemorySource {
    const uint8_t* bytes;
    size_t size;
    size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (count > source->size - source->position) png_error(png, "the file ends early");
    std::memcpy(out, source->bytes + source->position, count);
    source->position += count;
}

std::string Size(int64_t width, int64_t height) {
    return std::to_string(width) + " \u00d7 " + std::to_string(height);
}

// Everything after setjmp reaches its objects through pointers made before
// it, so a jump back leaves them as they were last written.
bool DecodeWithLibpng(png_structp png, png_infop info, MemorySource* source, DecodedPng* out,
                      std::vector<png_bytep>* rows, const PngErrors* errors,
                      std::string* reason) {
    if (setjmp(png_jmpbuf(png))) {
        *reason = errors->message;
        return false;
    }
    png_set_read_fn(png, source, ReadFromMemory);
    png_set_user_limits(png, PngMaxSide, PngMaxSide);
    png_set_chunk_malloc_max(png, ChunkLimit);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const int64_t pixels = int64_t{width} * int64_t{height};
    if (pixels > PngMaxPixels) {
        *reason = "the image is " + Size(width, height) + " pixels; at most " +
                  std::to_string(PngMaxPixels) + " pixels in all";
        return false;
    }
    const int64_t storedBytes =
        int64_t{height} * (1 + static_cast<int64_t>(png_get_rowbytes(png, info)));
    if (storedBytes > InflateRatio * static_cast<int64_t>(source->size) + InflateSlack) {
        *reason = "the file's " + std::to_string(source->size) + " bytes cannot hold " +
                  Size(width, height) + " pixels";
        return false;
    }

    size_t bytesPerPixel = 4;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        out->form = PngForm::Indexed;
        bytesPerPixel = 1;
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) == 0 || count < 1) {
            png_error(png, "the image has no palette");
        }
        out->palette.resize(3 * static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            out->palette[3 * i] = entries[i].red;
            out->palette[3 * i + 1] = entries[i].green;
            out->palette[3 * i + 2] = entries[i].blue;
        }
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) != 0 && alpha != nullptr) {
            out->paletteAlpha.assign(alpha, alpha + alphaCount);
        }
        png_set_packing(png);  // 1, 2 and 4-bit indices become one byte each
    } else {
        out->form = PngForm::Colour;
        if ((colourType & PNG_COLOR_MASK_COLOR) == 0) {
            out->greyBitDepth = png_get_bit_depth(png, info);
        }
        png_set_expand(png);  // low-depth grey to 8 bits, tRNS to alpha
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 &&
            png_get_valid(png, info, PNG_INFO_tRNS) == 0) {
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        }
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != width * bytesPerPixel) {
        png_error(png, "unexpected row layout after conversion");
    }

    out->width = static_cast<int32_t>(width);
    out->height = static_cast<int32_t>(height);
    std::vector<uint8_t>& target = out->form == PngForm::Indexed ? out->indices : out->rgba;
    target.resize(static_cast<size_t>(pixels) * bytesPerPixel);
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        (*rows)[y] = target.data() + static_cast<size_t>(y) * width * bytesPerPixel;
    }
    png_read_image(png, rows->data());
    return true;
}

}  // namespace

bool DecodePng(const uint8_t* bytes, size_t size, DecodedPng* out, std::string* reason) {
    *out = DecodedPng();
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        *reason = "not a PNG file";
        return false;
    }
    PngErrors errors;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, KeepError, KeepWarning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *reason = "out of memory";
        return false;
    }
    MemorySource source{bytes, size, 0};
    std::vector<png_bytep> rows;
    bool decoded = false;
    try {
        decoded = DecodeWithLibpng(png, info, &source, out, &rows, &errors, reason);
    } catch (const std::bad_alloc&) {
        *reason = "out of memory";
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (decoded && out->form == PngForm::Indexed) {
        // libpng leaves indices beyond the palette to the reader.
        const size_t entries = out->palette.size() / 3;
        for (size_t i = 0; i < out->indices.size(); ++i) {
            if (out->indices[i] >= entries) {
                const size_t x = i % static_cast<size_t>(out->width);
                const size_t y = i / static_cast<size_t>(out->width);
                *reason = "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                          ") uses palette entry " + std::to_string(out->indices[i]) +
                          "; the file's palette has " + std::to_string(entries);
                decoded = false;
                break;
            }
        }
    }
    if (!decoded) *out = DecodedPng();
    return decoded;
}
