#include "tools/exchange/bmp_import.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t FileHeaderBytes = 14;
constexpr uint32_t CoreHeaderBytes = 12;
constexpr uint32_t InfoHeaderBytes = 40;
constexpr uint32_t Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6;
// A two-byte run gives at most 255 pixels; more pixels than this many a byte
// of RLE data are not encoded, only skipped.
constexpr int64_t RlePixelsPerByte = 128;

uint16_t Get16(const uint8_t* at) {
    uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return static_cast<uint16_t>(value);  // the files are little-endian, as are our targets
}

uint32_t Get32(const uint8_t* at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

bool Fail(std::string* reason, const std::string& text) {
    *reason = text;
    return false;
}

// One channel of a BI_BITFIELDS pixel: a contiguous mask, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    bool Read(uint32_t value) {
        mask = value;
        if (mask == 0) return true;
        while (((mask >> shift) & 1) == 0) ++shift;
        while (shift + bits < 32 && ((mask >> (shift + bits)) & 1) != 0) ++bits;
        return (mask >> shift) == (bits == 32 ? 0xffffffffu : (uint32_t{1} << bits) - 1);
    }
    uint8_t Of(uint32_t pixel) const {
        if (mask == 0) return 0;  // a channel the file does not have
        const uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
        const uint32_t top = (uint32_t{1} << bits) - 1;
        return static_cast<uint8_t>((v * 255 + top / 2) / top);
    }
};

struct Layout {
    int32_t width = 0;
    int32_t height = 0;      // rows
    bool topDown = false;
    int bits = 0;
    uint32_t compression = Rgb;
    size_t pixelsAt = 0;     // bfOffBits
    Channel red, green, blue, alpha;
};

std::string Size(int64_t width, int64_t height) {
    return std::to_string(width) + " \u00d7 " + std::to_string(height);
}

// The file header, the info header, the masks and the colour table.
bool ReadHeaders(const uint8_t* bytes, size_t size, Layout* layout, DecodedPng* out,
                 int32_t* tableEntries, std::string* reason) {
    if (size < 2 || bytes[0] != 'B' || bytes[1] != 'M') return Fail(reason, "not a BMP file");
    if (size < FileHeaderBytes + 4) return Fail(reason, "the file ends inside its headers");
    const uint32_t headerBytes = Get32(bytes + FileHeaderBytes);
    if (headerBytes != CoreHeaderBytes && headerBytes < InfoHeaderBytes) {
        return Fail(reason, "its info header of " + std::to_string(headerBytes) +
                                " bytes is no BMP header (12, or 40 and more)");
    }
    if (headerBytes > size - FileHeaderBytes) return Fail(reason, "the file ends inside its headers");
    const uint8_t* info = bytes + FileHeaderBytes;
    int64_t width, height;
    size_t entryBytes;
    uint32_t used = 0;
    if (headerBytes == CoreHeaderBytes) {
        width = Get16(info + 4);
        height = Get16(info + 6);
        layout->bits = Get16(info + 10);
        entryBytes = 3;
    } else {
        width = static_cast<int32_t>(Get32(info + 4));
        height = static_cast<int32_t>(Get32(info + 8));
        layout->bits = Get16(info + 14);
        layout->compression = Get32(info + 16);
        used = Get32(info + 32);
        entryBytes = 4;
    }
    const int bits = layout->bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        return Fail(reason, std::to_string(bits) + "-bit pixels are not read; a BMP here has "
                                                   "1, 4, 8, 24 or 32 bits a pixel");
    }
    const uint32_t c = layout->compression;
    const bool fits = c == Rgb || (c == Rle8 && bits == 8) || (c == Rle4 && bits == 4) ||
                      ((c == BitFields || c == AlphaBitFields) && bits == 32);
    if (!fits) {
        return Fail(reason, "compression " + std::to_string(c) + " with " + std::to_string(bits) +
                                "-bit pixels is not read (uncompressed, RLE8 for 8 bits, RLE4 "
                                "for 4, bit fields for 32)");
    }
    layout->topDown = height < 0;
    if (layout->topDown) height = -height;
    if (layout->topDown && (c == Rle8 || c == Rle4)) {
        return Fail(reason, "its RLE rows are stored top down, which BMP does not allow");
    }
    if (width < 1 || height < 1) {
        return Fail(reason, "the picture is " + Size(width, height) + " pixels; it has none");
    }
    if (width > PngMaxSide || height > PngMaxSide || width * height > PngMaxPixels) {
        return Fail(reason, "the picture is " + Size(width, height) + " pixels; at most " +
                                std::to_string(PngMaxSide) + " each way and " +
                                std::to_string(PngMaxPixels) + " in all");
    }
    layout->width = static_cast<int32_t>(width);
    layout->height = static_cast<int32_t>(height);

    size_t at = FileHeaderBytes + headerBytes;
    if (c == BitFields || c == AlphaBitFields) {
        // The masks follow a 40-byte header, and are part of longer ones;
        // the colour table follows whichever ends last.
        const bool alphaInHeader = headerBytes >= InfoHeaderBytes + 16;
        const size_t maskCount = c == AlphaBitFields || alphaInHeader ? 4 : 3;
        const size_t masksAt = FileHeaderBytes + InfoHeaderBytes;
        at = std::max(at, masksAt + 4 * maskCount);
        if (at > size) return Fail(reason, "the file ends inside its bit-field masks");
        const uint32_t alphaMask = maskCount == 4 ? Get32(bytes + masksAt + 12) : 0;
        if (!layout->red.Read(Get32(bytes + masksAt)) ||
            !layout->green.Read(Get32(bytes + masksAt + 4)) ||
            !layout->blue.Read(Get32(bytes + masksAt + 8)) || !layout->alpha.Read(alphaMask)) {
            return Fail(reason, "a bit-field mask is not one run of bits");
        }
    }
    const uint32_t offBits = Get32(bytes + 10);
    if (bits <= 8) {
        const uint32_t most = uint32_t{1} << bits;
        const uint32_t entries = used == 0 || used > most ? most : used;
        if (at > size || (size - at) / entryBytes < entries) {
            return Fail(reason, "the file ends inside its colour table of " +
                                    std::to_string(entries) + " entries");
        }
        out->palette.assign(3 * static_cast<size_t>(most), 0);
        for (uint32_t e = 0; e < entries; ++e) {
            const uint8_t* entry = bytes + at + e * entryBytes;
            out->palette[3 * e] = entry[2];
            out->palette[3 * e + 1] = entry[1];
            out->palette[3 * e + 2] = entry[0];
        }
        at += entries * entryBytes;
        *tableEntries = static_cast<int32_t>(entries);
    }
    if (offBits < at || offBits > size) {
        return Fail(reason, "its pixels are said to start at byte " + std::to_string(offBits) +
                                ", outside the " + std::to_string(size) +
                                "-byte file or inside its headers");
    }
    layout->pixelsAt = offBits;
    return true;
}

bool ReadRows(const uint8_t* bytes, size_t size, const Layout& layout, DecodedPng* out,
              std::string* reason) {
    const int64_t rowBits = int64_t{layout.width} * layout.bits;
    const int64_t stride = (rowBits + 31) / 32 * 4;
    const int64_t available = static_cast<int64_t>(size - layout.pixelsAt);
    // The last row may lack its padding.
    if ((layout.height - 1) * stride + (rowBits + 7) / 8 > available) {
        return Fail(reason, "the file ends inside its pixel rows (" + std::to_string(available) +
                                " bytes of " + std::to_string(layout.height * stride) + ")");
    }
    const size_t width = static_cast<size_t>(layout.width);
    const size_t pixels = width * static_cast<size_t>(layout.height);
    bool anyAlpha = false;
    if (layout.bits <= 8) {
        out->form = PngForm::Indexed;
        out->indices.resize(pixels);
    } else {
        out->form = PngForm::Colour;
        out->rgba.resize(4 * pixels);
    }
    for (int32_t r = 0; r < layout.height; ++r) {
        const uint8_t* row = bytes + layout.pixelsAt + static_cast<size_t>(r) * stride;
        const size_t y = static_cast<size_t>(layout.topDown ? r : layout.height - 1 - r);
        for (size_t x = 0; x < width; ++x) {
            const size_t i = y * width + x;
            switch (layout.bits) {
            case 1: out->indices[i] = (row[x / 8] >> (7 - x % 8)) & 1; break;
            case 4: out->indices[i] = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15; break;
            case 8: out->indices[i] = row[x]; break;
            case 24: {
                const uint8_t* p = row + 3 * x;
                uint8_t* rgba = &out->rgba[4 * i];
                rgba[0] = p[2];
                rgba[1] = p[1];
                rgba[2] = p[0];
                rgba[3] = 255;
                break;
            }
            default: {
                const uint8_t* p = row + 4 * x;
                uint8_t* rgba = &out->rgba[4 * i];
                if (layout.compression == Rgb) {
                    rgba[0] = p[2];
                    rgba[1] = p[1];
                    rgba[2] = p[0];
                    rgba[3] = p[3];
                    anyAlpha |= p[3] != 0;
                } else {
                    const uint32_t value = Get32(p);
                    rgba[0] = layout.red.Of(value);
                    rgba[1] = layout.green.Of(value);
                    rgba[2] = layout.blue.Of(value);
                    rgba[3] = layout.alpha.mask == 0 ? 255 : layout.alpha.Of(value);
                }
            }
            }
        }
    }
    if (layout.bits == 32 && layout.compression == Rgb && !anyAlpha) {
        for (size_t i = 0; i < pixels; ++i) out->rgba[4 * i + 3] = 255;
    }
    return true;
}

// RLE8 and RLE4: runs and escapes, rows bottom up.
bool ReadRle(const uint8_t* bytes, size_t size, const Layout& layout, DecodedPng* out,
             std::string* reason) {
    const char* name = layout.bits == 8 ? "RLE8" : "RLE4";
    const int64_t available = static_cast<int64_t>(size - layout.pixelsAt);
    const int64_t pixels = int64_t{layout.width} * layout.height;
    if (pixels > available * RlePixelsPerByte) {
        return Fail(reason, std::string("its ") + name + " data of " + std::to_string(available) +
                                " bytes cannot encode " + Size(layout.width, layout.height) +
                                " pixels");
    }
    out->form = PngForm::Indexed;
    out->indices.assign(static_cast<size_t>(pixels), 0);
    const int64_t width = layout.width;
    int64_t x = 0, row = 0;  // row counts from the bottom
    size_t at = layout.pixelsAt;
    const auto fault = [&](size_t where, const std::string& what) {
        return Fail(reason, std::string(name) + " data at byte " + std::to_string(where) + ": " +
                                what);
    };
    const auto pixelName = [&]() {
        return "(" + std::to_string(x) + ", " + std::to_string(layout.height - 1 - row) + ")";
    };
    const auto put = [&](int64_t column, uint8_t index) {
        out->indices[static_cast<size_t>((layout.height - 1 - row) * width + column)] = index;
    };
    while (true) {
        if (size - at < 2) return fault(at, "the data ends before its end-of-bitmap mark");
        const size_t op = at;
        const uint8_t count = bytes[at];
        const uint8_t value = bytes[at + 1];
        at += 2;
        if (count != 0 || value > 2) {
            if (row >= layout.height) {
                return fault(op, "pixels after the last of the " +
                                     std::to_string(layout.height) + " rows");
            }
            const int64_t run = count != 0 ? count : value;
            if (x + run > width) {
                return fault(op, "a run of " + std::to_string(run) + " pixels from " + pixelName() +
                                     " passes the end of its row (width " + std::to_string(width) +
                                     ")");
            }
            if (count != 0) {  // encoded: one index, or two nibbles in turn
                for (int64_t k = 0; k < run; ++k) {
                    const uint8_t index = layout.bits == 8 ? value
                                          : k % 2 == 0     ? static_cast<uint8_t>(value >> 4)
                                                           : static_cast<uint8_t>(value & 15);
                    put(x + k, index);
                }
            } else {  // absolute: run indices, padded to a 16-bit boundary
                const size_t dataBytes =
                    static_cast<size_t>(layout.bits == 8 ? run : (run + 1) / 2);
                const size_t padded = (dataBytes + 1) / 2 * 2;
                if (size - at < padded) {
                    return fault(op, "the data ends inside a run of " + std::to_string(run) +
                                         " pixels");
                }
                for (int64_t k = 0; k < run; ++k) {
                    const uint8_t byte = bytes[at + static_cast<size_t>(layout.bits == 8 ? k : k / 2)];
                    const uint8_t index = layout.bits == 8 ? byte
                                          : k % 2 == 0     ? static_cast<uint8_t>(byte >> 4)
                                                           : static_cast<uint8_t>(byte & 15);
                    put(x + k, index);
                }
                at += padded;
            }
            x += run;
        } else if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else {  // delta: right and up
            if (size - at < 2) return fault(op, "the data ends inside a delta");
            const int64_t dx = bytes[at];
            const int64_t dy = bytes[at + 1];
            at += 2;
            if (x + dx > width || row + dy >= layout.height) {
                return fault(op, "a move of (" + std::to_string(dx) + ", " + std::to_string(dy) +
                                     ") from " + pixelName() + " leaves the " +
                                     Size(layout.width, layout.height) + " picture");
            }
            x += dx;
            row += dy;
        }
    }
}

}  // namespace

bool DecodeUserBmp(const uint8_t* bytes, size_t size, DecodedPng* out, int32_t* tableEntries,
                   std::string* reason) {
    *out = DecodedPng();
    *tableEntries = 0;
    Layout layout;
    bool read = ReadHeaders(bytes, size, &layout, out, tableEntries, reason);
    if (read) {
        read = layout.compression == Rle8 || layout.compression == Rle4
                   ? ReadRle(bytes, size, layout, out, reason)
                   : ReadRows(bytes, size, layout, out, reason);
    }
    if (!read) {
        *out = DecodedPng();
        *tableEntries = 0;
        return false;
    }
    out->width = layout.width;
    out->height = layout.height;
    return true;
}
